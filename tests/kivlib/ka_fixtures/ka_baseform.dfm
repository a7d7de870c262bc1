object KaBaseForm: TKaBaseForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  BorderStyle = bsDialog
  Position = poDefault
  Caption = 'Base'
end
