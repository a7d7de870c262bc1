object KbPlainForm: TKbPlainForm
  Width = 200
  Height = 100
  Caption = 'KbPlain'
end
