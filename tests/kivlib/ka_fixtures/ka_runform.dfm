object KaRunForm: TKaRunForm
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  BorderStyle = bsNone
  Caption = 'Run'
  Color = clBlack
end
