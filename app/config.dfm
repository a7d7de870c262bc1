object ConfigForm: TConfigForm
  Left = 292
  Top = 242
  BorderStyle = bsDialog
  Caption = 'Options for Pelms'
  ClientWidth = 373
  ClientHeight = 425
  Color = clBtnFace
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Position = poDefaultPosOnly
  PixelsPerInch = 96
  object btnOk: TButton
    Left = 208
    Top = 400
    Width = 75
    Height = 23
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object btnCancel: TButton
    Left = 296
    Top = 400
    Width = 75
    Height = 23
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
    TabOrder = 1
  end
  object PageControl: TPageControl
    Left = 8
    Top = 8
    Width = 365
    Height = 385
    ActivePage = tsOptions
    TabOrder = 2
    object tsGeneral: TTabSheet
      Caption = 'General'
      object tHotsInfo: TLabel
        Left = 24
        Top = 8
        Width = 282
        Height = 43
        Alignment = taCenter
        AutoSize = False
        Caption = 'You can display the screen saver immediately, or prevent it from appearing at all, by moving the mouse pointer to a corner on the screen. Click the corners you want to use.'
        WordWrap = True
      end
      object cbDisableActiveConfig: TKivCheckBox
        Left = 176
        Top = 336
        Width = 157
        Height = 17
        Caption = '&Disable active-configuration'
        TabOrder = 0
        Controller = cbDisableActiveConfig.Controller1
        object Controller1: TKivCheckBoxBooleanController
          Value = MainForm.DisableActiveConfig
        end
      end
      object monCorners: TKivMonitor
        Left = 80
        Top = 64
        Width = 184
        Height = 170
        InsideLeft = 16
        InsideTop = 17
        InsideRight = 15
        InsideBottom = 40
        InsideColor = clBtnFace
        object corCorners: TKivCorners
          Left = 0
          Top = 0
          Width = 153
          Height = 113
          Align = alClient
          TabOrder = 0
          Controller = corCorners.Controller1
          object Controller1: TKivCornersStringController
            Value = MainForm.Corners
          end
        end
      end
      object tDismissOptions: TGroupBox
        Left = 16
        Top = 248
        Width = 321
        Height = 78
        Caption = 'Options for dismissing the screen saver'
        TabOrder = 2
        object tMouseSensitivity: TLabel
          Left = 8
          Top = 24
          Width = 80
          Height = 13
          Caption = '&Mouse sensitivity'
          FocusControl = cbMouseSensitivity
        end
        object tPasswordDelay1: TLabel
          Left = 8
          Top = 56
          Width = 22
          Height = 13
          Caption = '&Wait'
          FocusControl = ePasswordDelay
        end
        object ePasswordDelay: TKivEdit
          Left = 40
          Top = 48
          Width = 41
          Height = 21
          Controller = conPasswordDelayMagnitude
          TabOrder = 0
        end
        object udPasswordDelay: TKivUpDown
          Left = 81
          Top = 48
          Width = 15
          Height = 21
          Associate = ePasswordDelay
          TabOrder = 1
        end
        object cbPasswordDelay: TKivComboBox
          Left = 104
          Top = 48
          Width = 65
          Height = 21
          Controller = conPasswordDelayUnits
          Items.Strings = (
            'seconds'
            'minutes')
          TabOrder = 2
        end
        object tPasswordDelay2: TLabel
          Left = 176
          Top = 56
          Width = 138
          Height = 13
          Caption = 'before requiring a password'
        end
        object cbMouseSensitivity: TKivComboBox
          Left = 104
          Top = 24
          Width = 205
          Height = 21
          Items.Strings = (
            'High'
            'Normal'
            'Low'
            'Ignore mouse movement')
          TabOrder = 3
          Controller = cbMouseSensitivity.Controller1
          object Controller1: TKivListBoxIndexController
            Value = MainForm.MouseThreshold
          end
        end
      end
      object KivCheckBox1: TKivCheckBox
        Left = 40
        Top = 336
        Width = 113
        Height = 17
        Caption = 'Erase background'
        State = cbChecked
        TabOrder = 3
        Controller = KivCheckBox1.Controller1
        object Controller1: TKivCheckBoxBooleanController
          Value = MainForm.Erase
        end
      end
    end
    object tsOptions: TTabSheet
      Caption = 'Options'
      object KivMonitor: TKivMonitor
        Left = 88
        Top = 16
        Width = 184
        Height = 170
        InsideLeft = 16
        InsideTop = 17
        InsideRight = 15
        InsideBottom = 40
        InsideColor = clBtnFace
        object KivPreview: TKivPreview
          Left = 0
          Top = 0
          Width = 153
          Height = 113
          Align = alClient
          AutoPreview = True
        end
      end
      object tbNumber: TKivTrackBar
        Left = 40
        Top = 208
        Width = 281
        Height = 25
        Min = 1
        Max = 120
        Position = 20
        Frequency = 1
        ThumbLength = 20
        TabOrder = 1
        Controller = tbNumber.Controller1
        object Controller1: TKivTrackBarIntegerController
          Value = MainForm.Number
        end
      end
      object tNumber: TLabel
        Left = 48
        Top = 232
        Width = 265
        Height = 13
        Alignment = taCenter
        AutoSize = False
        Caption = 'Small pelm community'
      end
      object tbLength: TKivTrackBar
        Left = 40
        Top = 256
        Width = 281
        Height = 25
        Min = 1
        Max = 100
        Position = 30
        Frequency = 1
        ThumbLength = 20
        TabOrder = 2
        Controller = tbLength.Controller1
        object Controller1: TKivTrackBarIntegerController
          Value = MainForm.Length
        end
      end
      object tLength: TLabel
        Left = 48
        Top = 280
        Width = 265
        Height = 13
        Alignment = taCenter
        AutoSize = False
        Caption = 'Adolescent pelms'
      end
      object tbColor: TKivTrackBar
        Left = 40
        Top = 304
        Width = 281
        Height = 25
        Min = 2
        Max = 200
        Position = 60
        Frequency = 1
        ThumbLength = 20
        TabOrder = 3
        Controller = tbColor.Controller1
        object Controller1: TKivTrackBarIntegerController
          Value = MainForm.Colour
        end
      end
      object tColor: TLabel
        Left = 48
        Top = 328
        Width = 265
        Height = 13
        Alignment = taCenter
        AutoSize = False
        Caption = 'Luxuriant colours'
      end
    end
  end
  object conHotsInfo: TKivTextHotServicesController
    Viewer = tHotsInfo
  end
  object conPasswordDelayMagnitude: TKivEditIntegerMagnitudeController
    Value = MainForm.PasswordDelay
  end
  object conPasswordDelayUnits: TKivListBoxTwoUnitsController
    MagnitudeController = conPasswordDelayMagnitude
    Units1 = 'seconds'
    Units10 = 'minutes'
    Units10Value = 60
  end
  object conNumber: TKivTextIntegerRangeController
    Value = MainForm.Number
    Viewer = tNumber
  end
  object conLength: TKivTextIntegerRangeController
    Value = MainForm.Length
    Viewer = tLength
  end
  object conColor: TKivTextIntegerRangeController
    Value = MainForm.Colour
    Viewer = tColor
  end
end
