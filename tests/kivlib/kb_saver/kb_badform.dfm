object KbBadForm: TKbBadForm
  Left = 0
  Width = 
end
