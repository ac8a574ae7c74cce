"""Reads the data source "Bank" with pyodbc. The working folder holds what the bank's records say."""

import datetime
import os
import pathlib
import threading
import unittest

import pyodbc

pyodbc.pooling = False


def expected(name):
    return [line.split("|") for line in pathlib.Path(name).read_text(encoding="utf-8").splitlines()]


class BankTest(unittest.TestCase):
    def setUp(self):
        self.connection = pyodbc.connect("DSN=Bank")
        self.addCleanup(self.connection.close)
        self.cursor = self.connection.cursor()

    def rows(self, sql):
        return [tuple(row) for row in self.cursor.execute(sql)]

    def test_catalogue(self):
        self.assertIn("FBNK_ACCOUNT", [table.table_name for table in self.cursor.tables()])
        self.assertEqual([column.column_name for column in self.cursor.columns("FBNK_SECTOR")],
                         ["_ID", "DESCRIPTION", "SHORT_NAME"])
        # A table that is not there, or not in the one unnamed schema, has no indexes; a real one is ours alone.
        self.assertEqual(self.cursor.statistics("NO_SUCH_TABLE").fetchall(), [])
        self.assertEqual(self.cursor.statistics("FBNK_SECTOR", schema="DBO").fetchall(), [])
        tables = {(row.table_cat, row.table_schem, row.table_name) for row in self.cursor.statistics("FBNK_SECTOR")}
        self.assertLessEqual(tables, {(None, None, "FBNK_SECTOR")})
        self.assertEqual(len(self.cursor.statistics("FBNK_SECTOR").description), 13)
        self.assertEqual(self.cursor.foreignKeys(table="FBNK_SECTOR").fetchall(), [])
        self.assertEqual(len(self.cursor.description), 14)

    def test_numbers_and_dates_also_when_run_again(self):
        accounts = [(int(number), float(balance), datetime.datetime.strptime(opened, "%Y%m%d").date(),
                     datetime.datetime.strptime(changed, "%y%m%d%H%M"))
                    for number, balance, opened, changed in expected("accounts")]
        for _ in range(2):
            self.assertEqual(self.rows("select _ID, WORKING_BALANCE, OPENING_DATE, DATE_TIME from FBNK_ACCOUNT"),
                             accounts)

    def test_text_and_null(self):
        customers = [(number, name, float(limit) if limit else None) for number, name, limit in expected("customers")]
        self.assertEqual(self.rows("select _ID, SHORT_NAME, CREDIT_LIMIT from FBNK_CUSTOMER"), customers)
        self.assertEqual(self.rows("select _ID from FBNK_SECTOR where DESCRIPTION = 'Cafés & restaurants'"), [(2002,)])
        self.assertEqual(self.rows("select DESCRIPTION;C.20000 from FBNK_SECTOR where _ID = 7"),
                         [tuple(expected("long")[0])])

    def test_two_cursors_interleave(self):
        accounts = self.connection.cursor().execute("select _ID from FBNK_ACCOUNT")
        customers = self.connection.cursor().execute("select _ID from FBNK_CUSTOMER")
        self.assertEqual([(str(a[0]), c[0]) for a, c in zip(accounts, customers)],
                         [(a[0], c[0]) for a, c in zip(expected("accounts"), expected("customers"))])

    def test_errors(self):
        with self.assertRaisesRegex(pyodbc.ProgrammingError, 'Field "NOTHING" not found'):
            self.cursor.execute("select NOTHING from FBNK_SECTOR")
        with self.assertRaises(pyodbc.Error):
            self.cursor.execute("select _ID from FBNK_SECTOR where _ID = ?", 1001)
        with self.assertRaisesRegex(pyodbc.InterfaceError, 'Alias "NOWHERE" not found'):
            pyodbc.connect("DSN=Bank;alias=NOWHERE")

    def test_cancel(self):
        messages = []

        def run():
            try:
                self.cursor.execute(os.environ["ENDLESS_QUERY"])
            except pyodbc.Error as error:
                messages.append(str(error))

        thread = threading.Thread(target=run)
        thread.start()
        thread.join(0.3)
        # Again and again, because a cancel that comes before the execution has nothing to stop.
        while thread.is_alive():
            self.cursor.cancel()
            thread.join(5)
        self.assertRegex(messages[0], "HY008")
        self.assertEqual(len(self.rows("select _ID from FBNK_CUSTOMER")), len(expected("customers")))


unittest.main()
