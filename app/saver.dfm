object SaverForm: TSaverForm
  Left = 192
  Top = 107
  Width = 292
  Height = 261
  Caption = 'SaverForm'
  Color = clBlack
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poDefault
  PixelsPerInch = 96
  object Timer1: TTimer
    Interval = 1
    OnTimer = Timer1Timer
    Left = 16
    Top = 16
  end
  object KivValueController1: TKivValueController
    Value = MainForm.Number
    OnChange = SettingsChange
    Left = 56
    Top = 16
  end
  object KivValueController2: TKivValueController
    Value = MainForm.Length
    OnChange = SettingsChange
    Left = 96
    Top = 16
  end
  object KivValueController3: TKivValueController
    Value = MainForm.Colour
    OnChange = SettingsChange
    Left = 136
    Top = 16
  end
end
