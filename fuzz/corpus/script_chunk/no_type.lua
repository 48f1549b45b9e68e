return typeInfo(nil), {typeInfo(nil), typeInfo(Script.Actions.RunScriptAction)}
