object MonSaverForm: TMonSaverForm
  Left = 0
  Top = 0
  Width = 200
  Height = 150
  Caption = 'Saver'
  Color = clBlack
end
