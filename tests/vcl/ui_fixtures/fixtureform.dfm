object FixtureForm: TFixtureForm
  Left = 292
  Top = 242
  BorderStyle = bsDialog
  Caption = 'From resource'
  ClientHeight = 425
  ClientWidth = 373
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poDefaultPosOnly
  PixelsPerInch = 96
  TextHeight = 13
  object Box1: TFixtureBox
    Left = 0
    Top = 0
    Width = 10
    Height = 10
    Align = alClient
  end
end
