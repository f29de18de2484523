"""Independent dBASE readers and writers for the engine's interop test.

  dbf_interop.py read <table>    prints the table as dbfread sees it
  dbf_interop.py write <table>   writes a sample table with the dbf package
  dbf_interop.py dates <table>   writes a table of dates of three centuries
"""
import datetime
import sys


def show(value):
    if isinstance(value, datetime.date):
        return value.isoformat()
    return repr(value)


def read(path):
    import dbfread
    table = dbfread.DBF(path, load=True, char_decode_errors="strict")
    for f in table.fields:
        print("F %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
    for kind, records in (("L", table.records), ("D", table.deleted)):
        for r in records:
            print(kind + " " + "|".join(show(v) for v in r.values()))


def write(path):
    import dbf
    t = dbf.Table(path, "NAME C(10); AMT N(8,2); QTY N(5,0); DAY D; OK L; NOTE M", dbf_type="db3")
    t.open(dbf.READ_WRITE)
    t.append(("alpha", 12.5, 7, datetime.date(1993, 12, 31), True, "hello"))
    t.append(("beta", -3.25, -2, None, False, ""))
    t.append(("gamma", 0, 0, datetime.date(2005, 1, 2), None, ""))
    dbf.delete(t[1])
    t.close()


def dates(path):
    import dbf
    t = dbf.Table(path, "BOUGHT D; PERIOD D", dbf_type="db3")
    t.open(dbf.READ_WRITE)
    d = datetime.date
    t.append((d(1926, 3, 31), d(2026, 3, 31)))
    t.append((d(2077, 12, 31), d(1977, 12, 31)))
    t.append((d(1900, 1, 1), d(2000, 1, 1)))
    t.close()


if __name__ == "__main__":
    {"read": read, "write": write, "dates": dates}[sys.argv[1]](sys.argv[2])
