object KbMain: TKbMain
  OldCreateOrder = False
  object KivControl: TKivControl
    FormFullScreen.FormClassName = 'TKbSaverForm'
    FormPreview.FormClassName = 'TKbSaverForm'
    FormConfig.FormClassName = 'TKbDialog'
    DebugLevel = dlFull
    DebugLog = 'OutputDebugString'
  end
end
