// The year-end roll-over of the report's table, done once per fiscal-year
// end. A report whose as-of date is the company's fiscal-year end moves each
// visited record's year-to-date depreciation into last year's. What has been
// rolled over is kept in the table's year-end file, base name +
// "-yearend.lst" in the company's directory, replaced whole through a work file and a
// rename, so that
// - a second year-end report of the same year (a reprint) rolls nothing
//   over again, prints each record as its roll-over left it (last year's
//   depreciation in the year-to-date column) and says at the end that the
//   year was already closed;
// - a report cut short (F10, a kill, a signal, a full disk) is taken up by
//   the next year-end report where it stopped: each record is rolled over
//   once, none is left out;
// - a report of another range of the same year rolls over only the records
//   no earlier report of that year rolled over.
//
// The file holds the fiscal-year end and, for each year-end report of that
// year, its range (all assets, or the account and the bounds) and how far it
// got: the keys of the first and the last record it covered (with the
// record numbers of those keys' records it covered), and whether it reached
// the end of the table. Records are rolled over in batches: before a batch
// is written the file names its records with their two amounts as they
// were, so that a run stopped inside a batch is finished record by record by
// the next one (a record whose amounts are still the old ones is rolled
// over, one already rolled over is left). Only the report writes the file;
// a year-end file of an earlier fiscal-year end is replaced.
#pragma once

namespace programs {

// The year-end file of the report's table is its base name and this.
constexpr const char* kYearEndSuffix = "-yearend.lst";

// Before the first record is printed: whether this run is a year-end run
// (the as-of date is the fiscal-year end). For one, the year-end file is
// read (a damaged one ends the program before anything is changed, with a
// line saying so), a batch that an earlier run left unfinished is finished,
// and the table is put back on its first record.
void StartYearEnd();
bool YearEndRun();

// The current record was rolled over by an earlier report of this year.
bool RolledOverBefore();
// The current record's year-to-date depreciation as the detail line shows
// it: the amount before the roll-over.
double YearToDateBeforeRollOver();

// Rolls the current record over, unless an earlier report of this year did;
// the table stays on the current record.
void RollOverCurrent();

// The end of the report (atEnd: it reached the end of the table; false: it
// was stopped by F10): the last batch is written and the year-end file says
// how far the run got. A line on the screen the program ends with tells a
// year already closed, or a roll-over taken up where it stopped.
void FinishYearEnd(bool atEnd);

}  // namespace programs
