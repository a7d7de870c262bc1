object MainForm: TMainForm
  OldCreateOrder = False
  Left = 192
  Top = 107
  Height = 318
  Width = 331
  object KivControl: TKivControl
    FormConfig.FormClassName = 'TConfigForm'
    FormFullScreen.FormClassName = 'TSaverForm'
    FormPreview.FormClassName = 'TSaverForm'
    FormActiveConfig.FormClassName = 'TActiveForm'
    DebugLevel = dlRelease
    DebugLog = 'OutputDebugString'
    Options = [kcoHandleInput, kcoHandlePanelsAlso, kcoAboutMenuItem, kcoCheckActivePassword, kcoActiveDragging]
    Left = 24
    Top = 16
  end
  object Corners: TKivVSysCorners
    Left = 112
    Top = 16
  end
  object PasswordDelay: TKivVSysPasswordDelay
    Left = 112
    Top = 64
  end
  object Mute: TKivVSysMute
    Left = 112
    Top = 112
  end
  object DisableActiveConfig: TKivVSysDisableActiveConfig
    Left = 112
    Top = 160
  end
  object MouseThreshold: TKivVSysMouseThreshold
    Left = 112
    Top = 208
  end
  object Length: TKivVInteger
    Def = 30
    Ranges = <
      item
        Caption = 'Dotty pelms'
        Min = 1
        Max = 1
        Def = 1
      end
      item
        Caption = 'Juvenile pelms'
        Min = 2
        Max = 10
        Def = 5
      end
      item
        Caption = 'Adolescent pelms'
        Min = 11
        Max = 30
        Def = 20
      end
      item
        Caption = 'Grown up pelms'
        Min = 31
        Max = 70
        Def = 40
      end
      item
        Caption = 'Humongous pelms'
        Min = 71
        Max = 100
        Def = 90
      end>
    RegistryPath = 'Software\KivNest\<project>\<name>'
    Left = 200
    Top = 16
  end
  object Number: TKivVInteger
    Def = 20
    Ranges = <
      item
        Caption = 'Lonesome pelmsome'
        Min = 1
        Max = 1
        Def = 1
      end
      item
        Caption = 'A couple of pelms'
        Min = 2
        Max = 4
        Def = 2
      end
      item
        Caption = 'Small pelm community'
        Min = 5
        Max = 20
        Def = 12
      end
      item
        Caption = 'Lots of pelms'
        Min = 21
        Max = 60
        Def = 40
      end
      item
        Caption = 'Nightmare Pelm Infestation'
        Min = 61
        Max = 120
        Def = 100
      end>
    RegistryPath = 'Software\KivNest\<project>\<name>'
    Left = 200
    Top = 64
  end
  object Colour: TKivVInteger
    Def = 60
    Ranges = <
      item
        Caption = 'Black and White'
        Min = 2
        Max = 2
        Def = 2
      end
      item
        Caption = 'Few colours'
        Min = 3
        Max = 50
        Def = 30
      end
      item
        Caption = 'Luxuriant colours'
        Min = 51
        Max = 200
        Def = 100
      end>
    RegistryPath = 'Software\KivNest\<project>\<name>'
    Left = 200
    Top = 112
  end
  object Erase: TKivVBoolean
    RegistryPath = 'Software\KivNest\<project>\<name>'
    Left = 200
    Top = 160
  end
end
