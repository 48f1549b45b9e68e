record("bad ran")
error("broken on purpose")
