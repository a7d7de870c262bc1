object MonForm: TMonForm
  Left = 60
  Top = 60
  Width = 300
  Height = 260
  Caption = 'Monitor'
  object Monitor: TKivMonitor
    Left = 8
    Top = 8
    Width = 184
    Height = 170
    InsideLeft = 16
    InsideTop = 17
    InsideRight = 15
    InsideBottom = 40
    InsideColor = clRed
    object Button1: TButton
      Left = 4
      Top = 4
      Width = 60
      Height = 20
      Caption = 'One'
    end
    object Label1: TLabel
      Left = 4
      Top = 30
      Width = 60
      Height = 13
      Caption = 'Two'
    end
    object Edit1: TEdit
      Left = 4
      Top = 50
      Width = 60
      Height = 21
    end
  end
end
