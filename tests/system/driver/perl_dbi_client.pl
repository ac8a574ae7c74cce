#!/usr/bin/perl
# Reads the data source "Bank" with Perl DBI. The working folder holds what the bank's records say: "tables",
# one line "NAME ROWS" for each table, and "queries", one statement a line. Prints, for each query, "== " and the
# query, then each row as its values joined by "|", NULL as "NULL"; then "ok" when every check held.
use strict;
use warnings;
use DBI;

my @failures;
sub check {
    my ($ok, $what) = @_;
    push @failures, $what unless $ok;
}

sub lines {
    my ($name) = @_;
    open(my $file, '<:raw', $name) or die "$name: $!";
    chomp(my @lines = <$file>);
    return @lines;
}

# Long text, such as a multi-valued field shown whole, arrives up to LongReadLen, or the fetch fails.
my $dbh = DBI->connect('dbi:ODBC:DSN=Bank', '', '',
                       {RaiseError => 1, PrintError => 0, PrintWarn => 0, LongReadLen => 1 << 20});
my %expected = map { split / / } lines('tables');

my $tables = $dbh->table_info(undef, undef, '%', 'TABLE')->fetchall_arrayref({});
my %listed = map { $_->{TABLE_NAME} => 1 } @$tables;
check(exists $listed{$_}, "table $_ listed") for sort keys %expected;
check(!defined $_->{TABLE_CAT} && !defined $_->{TABLE_SCHEM}, "no catalog or schema for $_->{TABLE_NAME}")
    for @$tables;

for my $table (sort keys %listed) {
    my @columns = @{$dbh->column_info(undef, undef, $table, '%')->fetchall_arrayref({})};
    check(@columns > 0, "columns of $table");
    my $sth = $dbh->prepare("select * from $table");
    check(join(',', map { $_->{COLUMN_NAME} } @columns) eq join(',', @{$sth->{NAME}}), "prepared names of $table");
    check(join(',', map { $_->{DATA_TYPE} } @columns) eq join(',', @{$sth->{TYPE}}), "prepared types of $table");
    $sth->execute;
    check(join(',', map { $_->{DATA_TYPE} } @columns) eq join(',', @{$sth->{TYPE}}), "executed types of $table");
    my $rows = 0;
    while (my $row = $sth->fetchrow_arrayref) {
        check(@$row == @columns, "values of a row of $table");
        ++$rows;
    }
    check(!$sth->err, "no error after the rows of $table");
    check($rows == $expected{$table}, "$rows rows of $table, not $expected{$table}") if exists $expected{$table};
}

binmode(STDOUT, ':raw');
for my $query (lines('queries')) {
    print "== $query\n";
    my $sth = $dbh->prepare($query);
    $sth->execute;
    while (my $row = $sth->fetchrow_arrayref) {
        print join('|', map { defined $_ ? $_ : 'NULL' } @$row), "\n";
    }
}
$dbh->disconnect;

if (@failures) {
    print "failed: $_\n" for @failures;
    exit 1;
}
print "ok\n";
