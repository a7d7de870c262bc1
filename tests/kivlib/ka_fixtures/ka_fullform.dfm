object KaFullForm: TKaFullForm
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  Caption = 'Full'
end
