object ResRoot: TResBaseRoot
  Tag = 5
  object First: TResThing
    Size = 1
  end
end
