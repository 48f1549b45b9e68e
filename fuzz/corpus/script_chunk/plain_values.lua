return {true, false, 7, 2.5, "text", {nested = {false}, list = {1, 2, 3}}}
