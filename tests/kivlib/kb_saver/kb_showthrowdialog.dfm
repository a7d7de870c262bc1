object KbShowThrowDialog: TKbShowThrowDialog
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  BorderStyle = bsDialog
  Caption = 'KbDialog'
  object OkButton: TButton
    Left = 40
    Top = 120
    Width = 90
    Height = 30
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
  object CancelButton: TButton
    Left = 160
    Top = 120
    Width = 90
    Height = 30
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
  end
end
