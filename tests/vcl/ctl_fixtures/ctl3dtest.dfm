object Ctl3DTestForm: TCtl3DTestForm
  Left = 80
  Top = 60
  Caption = 'Flat'
  ClientWidth = 420
  ClientHeight = 300
  Ctl3D = False
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  ShowHint = True
  object FlatEdit: TEdit
    Left = 8
    Top = 8
    Width = 121
    Height = 21
    TabOrder = 0
    Text = 'flat text'
  end
  object SunkenEdit: TEdit
    Left = 8
    Top = 40
    Width = 121
    Height = 21
    Ctl3D = True
    ParentCtl3D = False
    ParentShowHint = False
    ShowHint = False
    TabOrder = 1
    Text = 'sunken text'
  end
  object FlatMemo: TMemo
    Left = 8
    Top = 72
    Width = 121
    Height = 60
    Lines.Strings = (
      'one'
      'two')
    TabOrder = 2
  end
  object Panel1: TPanel
    Left = 150
    Top = 8
    Width = 250
    Height = 150
    BorderStyle = bsSingle
    TabOrder = 3
    object FlatList: TListBox
      Left = 8
      Top = 8
      Width = 120
      Height = 80
      ItemHeight = 13
      Items.Strings = (
        'alpha'
        'beta'
        'gamma')
      TabOrder = 0
    end
  end
  object NoBorderEdit: TEdit
    Left = 8
    Top = 150
    Width = 121
    Height = 21
    BorderStyle = bsNone
    TabOrder = 4
  end
end
