/*
 * Sorts a database error by the engine codes in its status. Each function walks every entry of
 * error.engine() and looks its code up in one of the fixed tables above with a linear search.
 * kNotTheRow holds every code of kLockConflicts and kLost, plus isc_read_conflict and
 * isc_cancelled. IsDataRefusal uses kNotTheRow as a veto, so an error it accepts is never also
 * reported by IsLockConflict or IsLostConnection.
 */
#include "database/DataRefusal.h"

#include <ibase.h>

#include <algorithm>
#include <iterator>

namespace {

// The row's own values are at fault.
constexpr long kRefusals[] = {
    isc_unique_key_violation, isc_no_dup,         isc_foreign_key,       isc_foreign_key_references_present,
    isc_foreign_key_target_doesnt_exist, isc_check_constraint, isc_not_valid, isc_not_valid_for_var,
    isc_primary_key_notnull, isc_string_truncation, isc_trunc_limits,     isc_numeric_out_of_range,
    isc_arith_except,        isc_convert_error,   isc_date_range_exceeded, isc_transliteration_failed,
    isc_malformed_string,
};

// Another transaction or the connection stands in the way: whatever else the status says, the row is
// not to blame.
constexpr long kNotTheRow[] = {
    isc_lock_conflict, isc_lock_timeout,  isc_deadlock,     isc_update_conflict, isc_concurrent_transaction,
    isc_read_conflict, isc_conn_lost,     isc_network_error, isc_net_read_err,   isc_net_write_err,
    isc_lost_db_connection, isc_shutdown, isc_att_shutdown, isc_cancelled,     isc_bad_db_handle,
};

// Another transaction holds the row.
constexpr long kLockConflicts[] = {
    isc_lock_conflict, isc_lock_timeout, isc_deadlock, isc_update_conflict, isc_concurrent_transaction,
};

// The attachment is gone.
constexpr long kLost[] = {
    isc_conn_lost,  isc_network_error, isc_net_read_err, isc_net_write_err,
    isc_lost_db_connection, isc_shutdown, isc_att_shutdown, isc_bad_db_handle,
};

// Searches the table given as begin and end pointers; an empty range gives false.
bool Among(long code, const long* first, const long* last) { return std::find(first, last, code) != last; }

} // namespace

bool IsDataRefusal(const DbError& error)
{
    bool refused = false;
    for (const DbEngineError& entry : error.engine()) {
        // A vetoing code anywhere in the status wins, even after an earlier entry matched
        // kRefusals: a check constraint followed by a deadlock gives false.
        if (Among(entry.code, std::begin(kNotTheRow), std::end(kNotTheRow)))
            return false;
        // Scanning goes on after a match so a veto in a later entry still counts; an empty status
        // leaves refused false.
        refused = refused || Among(entry.code, std::begin(kRefusals), std::end(kRefusals));
    }
    return refused;
}

bool IsLockConflict(const DbError& error)
{
    for (const DbEngineError& entry : error.engine())
        if (Among(entry.code, std::begin(kLockConflicts), std::end(kLockConflicts)))
            return true;
    return false;
}

bool IsDatabaseHeld(const DbError& error)
{
    for (const DbEngineError& entry : error.engine())
        if (entry.code == isc_already_opened)
            return true;
    return false;
}

bool IsLostConnection(const DbError& error)
{
    for (const DbEngineError& entry : error.engine())
        if (Among(entry.code, std::begin(kLost), std::end(kLost)))
            return true;
    return false;
}
