object FixtureModule: TFixtureModule
  OldCreateOrder = False
  Left = 192
  Top = 107
  Height = 318
  Width = 331
end
