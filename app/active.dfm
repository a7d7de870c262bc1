object ActiveForm: TActiveForm
  Left = 719
  Top = 464
  BorderStyle = bsNone
  Caption = 'Options for Pelms'
  ClientWidth = 258
  ClientHeight = 82
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poDefaultPosOnly
  PixelsPerInch = 96
  object Label1: TLabel
    Left = 0
    Top = 8
    Width = 41
    Height = 13
    Alignment = taRightJustify
    Caption = 'Number'
  end
  object Label2: TLabel
    Left = 0
    Top = 32
    Width = 41
    Height = 13
    Alignment = taRightJustify
    Caption = 'Length'
  end
  object Label3: TLabel
    Left = 0
    Top = 56
    Width = 41
    Height = 13
    Alignment = taRightJustify
    Caption = 'Colour'
  end
  object btnOk: TButton
    Left = 192
    Top = 8
    Width = 57
    Height = 23
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object btnCancel: TButton
    Left = 192
    Top = 40
    Width = 57
    Height = 23
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 1
  end
  object KivTrackBar1: TKivTrackBar
    Left = 48
    Top = 5
    Width = 137
    Height = 25
    Min = 1
    Max = 120
    Position = 20
    Frequency = 1
    ThumbLength = 20
    TabOrder = 2
    Controller = KivTrackBar1.Controller1
    object Controller1: TKivTrackBarIntegerController
      Value = MainForm.Number
    end
  end
  object KivTrackBar2: TKivTrackBar
    Left = 48
    Top = 29
    Width = 137
    Height = 25
    Min = 1
    Max = 100
    Position = 30
    Frequency = 1
    ThumbLength = 20
    TabOrder = 3
    Controller = KivTrackBar2.Controller1
    object Controller1: TKivTrackBarIntegerController
      Value = MainForm.Length
    end
  end
  object KivTrackBar3: TKivTrackBar
    Left = 48
    Top = 53
    Width = 137
    Height = 25
    Min = 2
    Max = 200
    Position = 60
    Frequency = 1
    ThumbLength = 20
    TabOrder = 4
    Controller = KivTrackBar3.Controller1
    object Controller1: TKivTrackBarIntegerController
      Value = MainForm.Colour
    end
  end
end
