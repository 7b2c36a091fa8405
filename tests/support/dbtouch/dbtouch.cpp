// Another SQLite client on a database file, as a second station or a tool would be: opens the file,
// runs one statement (by default a look at its schema), prints the first value of its first row and
// closes the file again.
//
//   dbtouch FILE [SQL]
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: dbtouch FILE [SQL]\n");
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "dbtouch: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, argc == 3 ? argv[2] : "select count(*) from sqlite_master", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char *v = sqlite3_column_text(st, 0);
            std::printf("%s\n", v ? reinterpret_cast<const char *>(v) : "NULL");
            rc = SQLITE_DONE;
        }
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "dbtouch: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rc == SQLITE_DONE ? 0 : 1;
}
