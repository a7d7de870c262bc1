inherited ResRoot: TResRoot
  Caption = 'From '#39'resource'#39
  inherited First: TResThing
    Size = 2
  end
  object Second: TResThing
    Size = 3
  end
end
