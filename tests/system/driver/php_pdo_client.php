<?php
// Reads the data source "Bank" with PHP's PDO. The working folder holds "queries", one statement a line.
// Prints, for each query, "== " and the query, then each row as its values joined by "|", NULL as "NULL"; then
// "ok".

$connection = new PDO('odbc:Bank', null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
foreach (explode("\n", rtrim(file_get_contents('queries'), "\n")) as $query) {
    echo "== $query\n";
    foreach ($connection->query($query, PDO::FETCH_NUM) as $row) {
        echo implode('|', array_map(fn($value) => $value === null ? 'NULL' : $value, $row)), "\n";
    }
}
echo "ok\n";
