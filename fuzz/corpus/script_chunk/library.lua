local co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
print(co(), utf8.char(8364), os.time(), string.format("%q", 1/3))
rawset(_G, "x", 1); string.x = 1
