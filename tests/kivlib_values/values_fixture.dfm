object ValuesFixture: TValuesFixture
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
        Caption = 'Zero bounds'
      end>
    RegistryPath = 'Software\KivNest\ValuesTests\<name>'
  end
  object Erase: TKivVBoolean
    RegistryPath = 'Software\KivNest\ValuesTests\<name>'
  end
  object Level: TKivVIndex
    Def = 2
    Ranges = <
      item
        Caption = 'Low'
        Max = 1
        Def = 0
      end
      item
        Caption = 'High'
        Min = 2
        Max = 3
        Def = 2
      end>
  end
  object Corners: TKivVSysCorners
  end
  object Watcher: TKivValueController
    Value = Number
  end
end
