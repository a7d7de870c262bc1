object InputTestForm: TInputTestForm
  Left = 40
  Top = 40
  Caption = 'Input'
  ClientWidth = 420
  ClientHeight = 330
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  PopupMenu = FormMenu
  Position = poDesigned
  OnDragDrop = FormDragDrop
  OnDragOver = FormDragOver
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 121
    Height = 21
    DragCursor = crHandPoint
    DragMode = dmManual
    ImeMode = imClose
    ImeName = ''
    PopupMenu = EditMenu
    TabOrder = 0
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 40
    Width = 97
    Height = 17
    Caption = 'Check'
    DragCursor = crCross
    DragMode = dmManual
    TabOrder = 1
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object ListBox1: TListBox
    Left = 140
    Top = 8
    Width = 121
    Height = 100
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    ImeMode = imDisable
    ImeName = 'No such input method'
    ItemHeight = 18
    Items.Strings = (
      'red'
      'green'
      'blue')
    Style = lbOwnerDrawVariable
    TabOrder = 2
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnDrawItem = ListDrawItem
    OnEndDrag = AnyEndDrag
    OnMeasureItem = ListMeasureItem
    OnStartDrag = AnyStartDrag
  end
  object ComboBox1: TComboBox
    Left = 280
    Top = 8
    Width = 121
    Height = 24
    Style = csOwnerDrawFixed
    DragCursor = crCross
    DragMode = dmManual
    ImeMode = imOpen
    ImeName = ''
    ItemHeight = 20
    Items.Strings = (
      'one'
      'two')
    PopupMenu = EditMenu
    TabOrder = 3
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnDrawItem = ComboDrawItem
    OnEndDrag = AnyEndDrag
    OnMeasureItem = ListMeasureItem
    OnStartDrag = AnyStartDrag
  end
  object Panel1: TPanel
    Left = 8
    Top = 120
    Width = 121
    Height = 80
    DragCursor = crCross
    DragMode = dmManual
    PopupMenu = PanelMenu
    TabOrder = 4
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object GroupBox1: TGroupBox
    Left = 140
    Top = 120
    Width = 121
    Height = 80
    Caption = 'Group'
    DragCursor = crCross
    DragMode = dmManual
    TabOrder = 5
    OnDragDrop = AnyDragDrop
    OnDragOver = RefuseDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
    object Label1: TLabel
      Left = 8
      Top = 20
      Width = 40
      Height = 13
      Caption = 'Label'
      DragCursor = crCross
      DragMode = dmManual
      PopupMenu = PanelMenu
      OnDragDrop = AnyDragDrop
      OnDragOver = AcceptDragOver
      OnEndDrag = AnyEndDrag
      OnStartDrag = AnyStartDrag
    end
    object RadioButton1: TRadioButton
      Left = 8
      Top = 48
      Width = 100
      Height = 17
      Caption = 'Radio'
      DragCursor = crCross
      DragMode = dmManual
      PopupMenu = PanelMenu
      TabOrder = 0
      OnDragDrop = AnyDragDrop
      OnDragOver = AcceptDragOver
      OnEndDrag = AnyEndDrag
      OnStartDrag = AnyStartDrag
    end
  end
  object Button1: TButton
    Left = 280
    Top = 120
    Width = 75
    Height = 25
    Caption = 'Button'
    DragCursor = crCross
    DragMode = dmManual
    PopupMenu = PanelMenu
    TabOrder = 6
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object Memo1: TMemo
    Left = 280
    Top = 150
    Width = 121
    Height = 50
    DragCursor = crCross
    DragMode = dmManual
    ImeMode = imSKata
    ImeName = ''
    PopupMenu = PanelMenu
    TabOrder = 7
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object TrackBar1: TTrackBar
    Left = 8
    Top = 210
    Width = 150
    Height = 30
    DragCursor = crCross
    DragMode = dmManual
    PopupMenu = PanelMenu
    TabOrder = 8
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object Edit2: TEdit
    Left = 170
    Top = 214
    Width = 60
    Height = 21
    TabOrder = 9
  end
  object UpDown1: TUpDown
    Left = 232
    Top = 214
    Width = 16
    Height = 21
    Associate = Edit2
    PopupMenu = PanelMenu
    TabOrder = 10
  end
  object PageControl1: TPageControl
    Left = 8
    Top = 250
    Width = 200
    Height = 70
    DragCursor = crCross
    DragMode = dmManual
    PopupMenu = PanelMenu
    TabOrder = 11
    OnDragDrop = AnyDragDrop
    OnDragOver = AcceptDragOver
    OnEndDrag = AnyEndDrag
    OnStartDrag = AnyStartDrag
  end
  object FormMenu: TPopupMenu
    Left = 300
    Top = 260
  end
  object EditMenu: TPopupMenu
    Left = 330
    Top = 260
  end
  object PanelMenu: TPopupMenu
    Left = 360
    Top = 260
  end
end
