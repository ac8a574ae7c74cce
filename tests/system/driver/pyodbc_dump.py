"""Reads the data source "Bank" with pyodbc. The working folder holds "queries", one statement a line. Prints,
for each query, "== " and the query, then each row as its values joined by "|", NULL as "NULL"; then "ok"."""

import pathlib
import sys

import pyodbc

pyodbc.pooling = False
connection = pyodbc.connect("DSN=Bank")
cursor = connection.cursor()
out = sys.stdout.buffer
for query in pathlib.Path("queries").read_text(encoding="utf-8").splitlines():
    out.write(f"== {query}\n".encode())
    for row in cursor.execute(query):
        out.write(("|".join("NULL" if value is None else str(value) for value in row) + "\n").encode())
out.write(b"ok\n")
