<?php
// Reads the data source "Bank" with PHP's odbc module. The working folder holds what the bank's records say:
// "tables", one line "NAME ROWS" for each table, and "queries", one statement a line. Prints, for each query,
// "== " and the query, then each row as its values joined by "|", NULL as "NULL"; then "ok" when every check
// held.

// Long text, such as a multi-valued field shown whole, arrives up to this many bytes.
ini_set('odbc.defaultlrl', '1048576');

$failures = [];
function check(bool $ok, string $what): void {
    global $failures;
    if (!$ok) $failures[] = $what;
}

function lines(string $name): array {
    return explode("\n", rtrim(file_get_contents($name), "\n"));
}

function all_rows($result): array {
    $rows = [];
    while ($row = odbc_fetch_array($result)) $rows[] = $row;
    return $rows;
}

$connection = odbc_connect('Bank', '', '');
if (!$connection) {
    echo 'failed: connect: ', odbc_errormsg(), "\n";
    exit(1);
}
$expected = [];
foreach (lines('tables') as $line) {
    [$name, $count] = explode(' ', $line);
    $expected[$name] = (int)$count;
}

$tables = all_rows(odbc_tables($connection, null, null, '%', 'TABLE'));
$listed = array_column($tables, 'TABLE_NAME');
foreach (array_keys($expected) as $name) check(in_array($name, $listed, true), "table $name listed");
foreach ($tables as $table) {
    check($table['TABLE_CAT'] === null && $table['TABLE_SCHEM'] === null, "no catalog or schema for {$table['TABLE_NAME']}");
}

foreach ($listed as $table) {
    $columns = all_rows(odbc_columns($connection, null, null, str_replace('_', '\\_', $table), '%'));
    check(count($columns) > 0, "columns of $table");
    $statement = odbc_prepare($connection, "select * from $table");
    check($statement !== false && odbc_execute($statement), "execution of $table: " . odbc_errormsg($connection));
    check(odbc_num_fields($statement) === count($columns), "number of columns of $table");
    foreach ($columns as $i => $column) {
        $field = $i + 1;
        check(odbc_field_name($statement, $field) === $column['COLUMN_NAME'], "name of $table.{$column['COLUMN_NAME']}");
        check(odbc_field_type($statement, $field) === $column['TYPE_NAME'], "type of $table.{$column['COLUMN_NAME']}");
        check(odbc_field_len($statement, $field) === (int)$column['COLUMN_SIZE'], "size of $table.{$column['COLUMN_NAME']}");
    }
    $rows = 0;
    while (odbc_fetch_row($statement)) {
        for ($field = 1; $field <= count($columns); ++$field) odbc_result($statement, $field);
        ++$rows;
    }
    check(odbc_error($connection) === '', "no error after the rows of $table: " . odbc_errormsg($connection));
    if (isset($expected[$table])) check($rows === $expected[$table], "$rows rows of $table, not {$expected[$table]}");
}

foreach (lines('queries') as $query) {
    echo "== $query\n";
    $result = odbc_exec($connection, $query);
    check($result !== false, "$query: " . odbc_errormsg($connection));
    if ($result === false) continue;
    while (odbc_fetch_row($result)) {
        $values = [];
        for ($field = 1; $field <= odbc_num_fields($result); ++$field) {
            $value = odbc_result($result, $field);
            $values[] = $value === null ? 'NULL' : $value;
        }
        echo implode('|', $values), "\n";
    }
}
odbc_close($connection);

foreach ($failures as $failure) echo "failed: $failure\n";
if ($failures) exit(1);
echo "ok\n";
