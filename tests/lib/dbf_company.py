"""A company directory as a user's own tables make it: written by python3-dbf,
not by this project's writers, its files named in mixed case (and not as
CONFIG.DBF spells them), without the report's selection screen or the
editor's help file in it."""
import datetime
import os

import dbf

CONFIG_FIELDS = "COMPANY C(40); MASTERFILE C(8); ASSETFILE C(8); HISTFILE C(8); FISCALEND D; SPARE C(8)"
MASTER_FIELDS = ("ACCOUNT C(2); DESCRIPT C(25); METHOD C(1); PERIODS N(2,0); LIFE N(3,0); CONVENTION N(1,0); "
                 "ACQPERIOD C(1)")
ASSET_FIELDS = ("ACCOUNT C(2); ASSETNO C(6); DESCRIPT C(30); SERIALNO C(25); LOCATION C(25); OTHERINFO C(25); "
                "TOTUNITS N(10,0); UNITSPER N(10,0); PURCHDATE D; PRICE N(12,2); RESIDUAL N(12,2); "
                "BOOKVALUE N(12,2); LASTDEPR D; YTDDEPR N(12,2); LASTYRDEPR N(12,2); NOTES M; PERIODSLFT N(4,0); "
                "CURDATE D; CURDEPR N(12,2); UNITRATE N(14,6)")

# The names CONFIG.DBF gives, and the names the files have on disk.
BASES = ("AcctMast", "FixAsset", "AsstHist")
ON_DISK = {"CONFIG": "Config.dbf", "AcctMast": "acctmast.DBF", "FixAsset": "FixAsset.Dbf", "AsstHist": "ASSTHIST.dbf"}

FISCAL_END = datetime.date(2026, 12, 31)

# Straight-line accounts: 12 periods a year, 5 and 10 years of life.
MASTERS = [(" 1", "Office equipment", "1", 12, 5, 0, "N"), (" 2", "Vehicles", "1", 12, 10, 0, "N")]


def asset(account, number, descript, price, book, ytd, left, note=""):
    return {"ACCOUNT": account, "ASSETNO": number, "DESCRIPT": descript, "SERIALNO": "S-" + number.strip(),
            "LOCATION": "Main office", "OTHERINFO": "", "TOTUNITS": 0, "UNITSPER": 0,
            "PURCHDATE": datetime.date(2020, 1, 15), "PRICE": price, "RESIDUAL": 0.0, "BOOKVALUE": book,
            "LASTDEPR": datetime.date(2026, 11, 30), "YTDDEPR": ytd, "LASTYRDEPR": 0.0, "NOTES": note,
            "PERIODSLFT": left, "CURDATE": None, "CURDEPR": 0.0, "UNITRATE": 0.0}


# Straight line, eleven months of the year posted: the year-end period takes
# the twelfth month, the price / life / 12 (100.00, 20.00, 200.00), never
# more than the book value (15.00). The last two are then fully depreciated
# and are retired; the last had no periods left and is not calculated.
ASSETS = [
    asset(" 1", "  101 ", "Desk", 6000.00, 2500.00, 1100.00, 14, "Oak desk\nbought at the fair"),
    asset(" 1", "  102 ", "Copier", 1200.00, 300.00, 220.00, 14),
    asset(" 2", "  201 ", "Delivery van", 24000.00, 9000.00, 2200.00, 14, "Blue van"),
    asset(" 1", "  103 ", "Old printer", 1200.00, 15.00, 220.00, 5, "Replaced soon"),
    asset(" 2", "  202 ", "Trailer", 1200.00, 0.00, 0.00, 0),
]
# The month each asset takes at the year end.
YEAR_END_AMOUNTS = {"101": 100.00, "102": 20.00, "201": 200.00, "103": 15.00, "202": 0.00}

# Retired in an earlier year.
HISTORY = [
    asset(" 1", "   90 ", "Typewriter", 800.00, 0.00, 0.00, 0, "Retired in 2024"),
    asset(" 2", "   91 ", "Old car", 9000.00, 0.00, 0.00, 0),
]


def _table(d, base, fields, rows):
    path = os.path.join(d, ON_DISK[base])
    t = dbf.Table(path, fields, dbf_type="db3")
    t.open(dbf.READ_WRITE)
    for r in rows:
        t.append({k.lower(): v for k, v in r.items()})
    t.close()


def write_company(d, name="Own Books Ltd"):
    """The company directory d (made new) with one company: its account
    master, asset table and history table."""
    os.makedirs(d)
    master, assets, history = BASES
    _table(d, "CONFIG", CONFIG_FIELDS,
           [{"COMPANY": name, "MASTERFILE": master, "ASSETFILE": assets, "HISTFILE": history,
             "FISCALEND": FISCAL_END, "SPARE": ""}])
    fields = ("ACCOUNT", "DESCRIPT", "METHOD", "PERIODS", "LIFE", "CONVENTION", "ACQPERIOD")
    _table(d, master, MASTER_FIELDS, [dict(zip(fields, m)) for m in MASTERS])
    _table(d, assets, ASSET_FIELDS, ASSETS)
    _table(d, history, ASSET_FIELDS, HISTORY)
    return d


def path_of(d, base):
    """The file on disk of a table."""
    return os.path.join(d, ON_DISK[base])
