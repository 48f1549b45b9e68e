return {true, faluse, qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq6, 0/0, "tecorouti’šÑ†–š“–xt", {nest
}}
