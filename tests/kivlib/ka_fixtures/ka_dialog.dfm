object KaDialog: TKaDialog
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  BorderStyle = bsDialog
  Caption = 'Dialog'
  object OkButton: TButton
    Left = 100
    Top = 60
    Width = 90
    Height = 30
    Caption = 'OK'
    Default = True
    ModalResult = 1
  end
end
