#!/usr/bin/perl
# Reads the data source "Bank" with Perl DBI. The working folder holds what the bank's records say: "tables",
# one line "NAME ROWS" for each table, and "accounts", lines "ID|CURRENCY|WORKING_BALANCE".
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
    open(my $file, '<:encoding(UTF-8)', $name) or die "$name: $!";
    chomp(my @lines = <$file>);
    return @lines;
}

my $dbh = DBI->connect('dbi:ODBC:DSN=Bank', '', '', {RaiseError => 1, PrintError => 0, PrintWarn => 0});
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

my @accounts = map { [split /\|/] } lines('accounts');
my $read = $dbh->selectall_arrayref('select _ID, CURRENCY, WORKING_BALANCE from FBNK_ACCOUNT');
check(@$read == @accounts, 'every account');
for my $i (0 .. $#accounts) {
    my ($id, $currency, $balance) = @{$accounts[$i]};
    my ($readId, $readCurrency, $readBalance) = @{$read->[$i] // []};
    check(defined $readId && $readId eq $id && $readCurrency eq $currency
          && ($balance eq '' ? !defined $readBalance : $readBalance == $balance), "account $id");
}
$dbh->disconnect;

if (@failures) {
    print "failed: $_\n" for @failures;
    exit 1;
}
print "ok\n";
