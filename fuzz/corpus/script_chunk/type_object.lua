return Core.LogLevel
