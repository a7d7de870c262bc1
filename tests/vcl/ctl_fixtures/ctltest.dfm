object CtlTestForm: TCtlTestForm
  Left = 60
  Top = 40
  BorderStyle = bsDialog
  Caption = 'Controls'
  ClientWidth = 420
  ClientHeight = 330
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDesigned
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 121
    Height = 21
    TabOrder = 0
    Text = 'abc'
    OnChange = Edit1Change
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 40
    Width = 97
    Height = 17
    Caption = '&Check'
    Font.Charset = ANSI_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    State = cbChecked
    TabOrder = 1
    OnClick = CheckBox1Click
  end
  object ListBox1: TListBox
    Left = 8
    Top = 64
    Width = 121
    Height = 60
    Items.Strings = (
      'one'
      'two'
      'three')
    TabOrder = 2
    OnClick = ListBox1Click
  end
  object ComboBox1: TComboBox
    Left = 140
    Top = 8
    Width = 121
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'seconds'
      'minutes')
    TabOrder = 3
    OnChange = ComboBox1Change
    OnClick = ComboBox1Click
  end
  object GroupBox1: TGroupBox
    Left = 140
    Top = 40
    Width = 270
    Height = 90
    Caption = 'Group'
    TabOrder = 4
    object Label1: TLabel
      Left = 8
      Top = 20
      Caption = '&Label'
    end
    object TrackBar1: TTrackBar
      Left = 8
      Top = 40
      Width = 150
      Height = 30
      Min = 1
      Max = 120
      Position = 20
      TabOrder = 0
      OnChange = TrackBar1Change
    end
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 136
    Width = 260
    Height = 120
    ActivePage = TabSheet2
    TabOrder = 5
    OnChange = PageControl1Change
    object TabSheet1: TTabSheet
      Caption = 'First'
      object Edit2: TEdit
        Left = 8
        Top = 8
        Width = 80
        Height = 21
        TabOrder = 0
        Text = 'page one'
      end
    end
    object TabSheet2: TTabSheet
      Caption = 'Second'
      object Edit3: TEdit
        Left = 8
        Top = 8
        Width = 60
        Height = 21
        TabOrder = 0
        Text = 'x'
      end
      object UpDown1: TUpDown
        Left = 70
        Top = 8
        Width = 15
        Height = 21
        Associate = Edit3
        Min = 0
        Max = 50
        Position = 5
        TabOrder = 1
      end
    end
  end
  object Panel1: TPanel
    Left = 280
    Top = 140
    Width = 130
    Height = 60
    BevelOuter = bvNone
    Caption = 'Panel'
    Color = clAqua
    TabOrder = 6
  end
  object btnOk: TButton
    Left = 250
    Top = 296
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 7
    OnClick = btnOkClick
  end
  object btnCancel: TButton
    Left = 334
    Top = 296
    Width = 75
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 8
    OnClick = btnCancelClick
  end
end
