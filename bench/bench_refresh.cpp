// A whole feed refresh reply handled from memory: a gzipped page of 50 channels x 40 items with
// 1 KB descriptions (about 2.5 MB as XML) inflated, parsed and stored by the reader's request, beside
// the yardstick pipeline of zlib, expat and plain SQLite prepared inserts doing the same work.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "RatioReporter.h"
#include "data/engine/Engine.h"
#include "data/engine/PresenceSource.h"
#include "data/engine/ServerApi.h"
#include "data/protocol/EngineProtocolAdapter.h"
#include "data/protocol/ReaderEngineFactory.h"
#include "data/protocol/RssRequest.h"
#include "data/store/Database.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/UiThreadPump.h"

namespace {

// 50 channels of 40 items make 2000 articles, which stays under the 5000 limit in storeItem, so
// the yardstick inserts the whole reply on each pass.
constexpr int Channels = 50;
// reply() writes the minute of each date as 10 + i, so 40 items end at minute 50. More than 49
// items would give minutes past 59, and 1000 or more would make item ids of neighbouring channels
// collide.
constexpr int ItemsPerChannel = 40;
constexpr int DescriptionBytes = 1024;

struct Reply {
    std::string xml;
    std::string gzipped;
};

// Text that compresses about as well as real prose: words drawn by a small generator from a
// pool, with numbers mixed in.
std::string words(int bytes, int seed) {
    static const char* const pool[] = {
        "harbour", "tide", "ferry", "market", "council", "weather", "bridge", "festival", "school",
        "lighthouse", "orchard", "river", "moor", "quay", "the", "a", "of", "and", "to", "in", "for",
        "on", "with", "after", "before", "said", "will", "new", "plans", "week", "morning", "evening",
        "residents", "visitors", "road", "station", "library", "museum", "garden", "club", "match",
        "season", "price", "boats", "nets", "fish", "bakery", "volunteers", "repairs", "opening",
        "closed", "north", "south", "valley", "village", "town", "hall", "meeting", "report", "storm",
        "sunshine", "rain", "wind", "snow"};
    constexpr unsigned PoolSize = sizeof pool / sizeof pool[0];
    std::string out;
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1u;
    while (static_cast<int>(out.size()) < bytes) {
        state = state * 1664525u + 1013904223u;
        // The top four bits are zero for about one state in sixteen. Those draws add a number from
        // 0 to 9999 in place of a word.
        if ((state >> 28) == 0) {
            out += std::to_string((state >> 8) % 10000);
        } else {
            // The index skips the ten lowest bits, because the low bits of a generator that wraps
            // at a power of two repeat after short cycles.
            out += pool[(state >> 10) % PoolSize];
        }
        out += ((state >> 20) % 13 == 0) ? ". " : " ";
    }
    // The loop overshoots by part of its last word or separator, so the text is cut to the exact
    // size. The cut may split a word but not a character, since the text is ASCII.
    out.resize(static_cast<size_t>(bytes));
    return out;
}

std::string gzip(const std::string& data) {
    z_stream stream{};
    // Window bits of 31 mean the largest window, 15, plus 16 to ask for a gzip header and trailer.
    // The inflating side in yardstickPass passes the same value.
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound is taken after deflateInit2 so that it counts the chosen settings and the wrapper.
    // With that much room a single deflate call with Z_FINISH can write the whole stream, and no
    // loop is needed.
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // total_out is the number of bytes really produced; the unused tail of the buffer is dropped.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const Reply& reply() {
    // Built once on the first call and kept for the life of the process, so both benchmarks read
    // the very same bytes and references to them stay valid. main asks for it before the runs,
    // which keeps the building out of the timings.
    static const Reply* made = [] {
        auto* r = new Reply;
        std::string& x = r->xml;
        x = "<?xml version=\"1.0\" encoding=\"utf-8\"?><tolvfeed token=\"7\" tz=\"0100\" v=\"260\">";
        for (int c = 1; c <= Channels; ++c) {
            const int feed = 1000 + c;
            x += "<channel id=\"" + std::to_string(feed) + "\" token=\"" + std::to_string(ItemsPerChannel) + "\">";
            std::string order;
            for (int i = 1; i <= ItemsPerChannel; ++i) {
                // Feed 1001 with item 1 gives id 1001001, and the last item of the last feed gets
                // 1050040. The id carries the feed number, so ids do not repeat across channels.
                const long long id = feed * 1000LL + i;
                // The day is 1 + i % 9, a single digit from 1 to 9, which is why the month is
                // followed by a fixed zero: item 1 is dated 2026-03-02T08:11:00Z and item 9 gets
                // day 01. The description seed c * 131 + i differs for each item, as i stays below
                // 131, so descriptions are not copies of one another.
                x += "<item id=\"" + std::to_string(id) + "\"><title>Item " + std::to_string(i) + " of feed " +
                     std::to_string(feed) + ": " + words(40, i) + "</title><link>http://news.sample.test/" +
                     std::to_string(feed) + "/" + std::to_string(i) + "</link><author>Desk " + std::to_string(c) +
                     "</author><date>2026-03-0" + std::to_string(1 + i % 9) + "T08:" + std::to_string(10 + i) +
                     ":00Z</date><description>" + words(DescriptionBytes, c * 131 + i) + "</description></item>";
                // Ids are joined by commas in the order the items are written, so item i ends up
                // at position i - 1.
                order += (order.empty() ? "" : ",") + std::to_string(id);
            }
            // The order list follows the channel's items because storeOrder only updates rows that
            // are already in the table.
            x += "<articles>" + order + "</articles></channel>";
        }
        x += "</tolvfeed>";
        r->gzipped = gzip(x);
        return r;
    }();
    return *made;
}

// The process id in the name keeps parallel runs apart, and anything left under the same name is
// deleted first. The result ends in a slash, so callers append a file or folder name directly.
std::string freshFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("tolvane-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

// Answers at once without asking the system: the address query succeeds with an empty list and
// error 0, and waiting for a change returns false instead of blocking.
class NoNetwork final : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        out.clear();
        error = 0;
        return true;
    }
    bool waitForChange() override { return false; }
    void stop() override {}
    bool serverIsLocal() override { return true; }
};

// The reader's path: the request's reply handling over a gzipped body in memory, with the engine
// (not started: no workers) storing every article.
void BM_RefreshReader(benchmark::State& state) {
    const Reply& page = reply();
    const std::string folder = freshFolder("refresh");
    EngineSetup setup;
    // Widens the path one byte at a time, which gives the right UTF-16 text as long as the path is
    // ASCII.
    setup.databaseFolder = String(std::u16string(folder.begin(), folder.end()).c_str());
    setup.presence = std::make_shared<NoNetwork>();
    // Declared before the engine, so it is destroyed after it.
    UiThreadPump pump;
    std::unique_ptr<Engine> engine = ReaderEngineFactory::create(std::move(setup));
    // Started, so the reply is not read as one of a stopping engine; the workers stay idle.
    engine->start();
    EngineProtocolAdapter services(*engine);
    int stored = 0;
    for (auto _ : state) {
        // Pumping and emptying the table happen with the clock stopped. The delete makes each pass
        // start without articles, so passes repeat the storing rather than meet the ids of the
        // pass before.
        state.PauseTiming();
        pump.pumpOnce(0);
        sqlite3_exec(engine->database().handle(), "delete from articles;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        RssRequest request(&services, 22);
        // The stream is made anew for each pass, so reading starts at the first gzipped byte. The
        // request is told both the gzipped size and the size of the XML it inflates to.
        ByteArrayInputStream body(reinterpret_cast<const uint8_t*>(page.gzipped.data()),
                                  static_cast<int>(page.gzipped.size()));
        if (request.handleResponse(body, static_cast<int>(page.gzipped.size()), static_cast<int>(page.xml.size())) ==
            0) {
            // SkipWithError only marks the run as failed, so the loop has to be left by hand.
            state.SkipWithError("the reply was refused");
            break;
        }
    }
    // The table is emptied at the start of a pass and not at its end, so this counts what the last
    // pass stored. A figure other than 2000 would mean that the two benchmarks did different
    // amounts of work.
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(engine->database().handle(), "select count(*) from articles;", -1, &count, nullptr);
    if (sqlite3_step(count) == SQLITE_ROW) {
        stored = sqlite3_column_int(count, 0);
    }
    // The statement belongs to the engine's connection, so it is finalised before the engine
    // stops.
    sqlite3_finalize(count);
    state.counters["articles"] = stored;
    // Throughput counts bytes of inflated XML, as in the yardstick, which makes the two rates
    // comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.xml.size()));
    engine->stop();
}
BENCHMARK(BM_RefreshReader)->Unit(benchmark::kMillisecond);

// The yardstick: zlib inflating in 16 KB pieces into expat, whose handlers collect each item's
// fields and store it through prepared statements doing what the reader's store does: the same
// table (columns, indexes, row counter, UTF-16 text), the same pragmas, one transaction per
// channel, and per item the look-up by id, the article count and the insert; the channel's order
// list then sets each stored article's position.
constexpr const char* YardstickSchema =
    "pragma encoding = 'UTF-16le';"
    "create table articles(col1 REAL,col2 REAL,col3 REAL,col4 NUMERIC,col5 NUMERIC,col6 NUMERIC,col7 NUMERIC,"
    "col8 NUMERIC,col9 NUMERIC,col10 NUMERIC,col11 TEXT,col12 TEXT,col13 TEXT,col14 TEXT,col15 NUMERIC,"
    "col16 NUMERIC,col17 TEXT,col18 TEXT,col19 BLOB,col20 NUMERIC);"
    "create unique index articles_1 on articles (col1);"
    "create index articles_2 on articles (col3,col10);"
    "create index articles_3 on articles (col3,col4);"
    "create index articles_4 on articles (col7,col10);"
    "create index articles_5 on articles (col2,col7,col10);"
    "create table articlesc(col1 NUMERIC);"
    "insert into articlesc values(0);"
    "create trigger ta after insert on articles begin update articlesc set col1=col1+1; end;"
    "create trigger td after delete on articles begin update articlesc set col1=col1-1; end;"
    "create table state(token NUMERIC, tz NUMERIC, version NUMERIC);"
    "insert into state values(0, 0, 0);";

// Everything the expat callbacks share. The feed is set when a channel opens and holds for all its
// items, while the field strings are filled by the closing tags and read when the item closes. The
// statements are prepared once and reused on each pass.
struct Yardstick {
    sqlite3* db = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* ofFeed = nullptr;
    sqlite3_stmt* position = nullptr;
    sqlite3_stmt* state = nullptr;
    std::string text;
    std::string title, link, author, description;
    int date = 0;
    double id = 0;
    double feed = 0;
    // True from a start tag to the next end tag; text outside that span is ignored.
    bool collecting = false;
};

// Must run after the schema is in place, since SQLite resolves table and column names while
// preparing. The article count is read from the one-row table kept up by the triggers, which saves
// scanning the articles.
void prepareYardstick(Yardstick& y) {
    sqlite3_prepare_v2(y.db, "select * from articles where col1=? limit 1 offset 0;", -1, &y.find, nullptr);
    sqlite3_prepare_v2(y.db, "select col1 from articlesc;", -1, &y.count, nullptr);
    sqlite3_prepare_v2(y.db,
                       "insert into articles values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                       -1, &y.insert, nullptr);
    sqlite3_prepare_v2(y.db, "select col1, col7 from articles where col2 = ?", -1, &y.ofFeed, nullptr);
    sqlite3_prepare_v2(y.db, "update articles set col20=? where col1=?;", -1, &y.position, nullptr);
    sqlite3_prepare_v2(y.db, "update state set token=?, tz=?, version=?;", -1, &y.state, nullptr);
}

// "2026-03-01T08:11:00Z" as seconds since 1970.
int isoSeconds(const std::string& text) {
    std::tm parts{};
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
        return 0;
    }
    // std::tm counts years from 1900 and months from 0, so 2026-03 becomes 126 and 2.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<int>(timegm(&parts));
}

// Stores the item collected in y, unless its id is already present, in which case the old row
// stays as it is, or the table has reached its limit.
void storeItem(Yardstick& y) {
    sqlite3_bind_double(y.find, 1, y.id);
    const bool stored = sqlite3_step(y.find) == SQLITE_ROW;
    // Each statement is reset right after use, on the early returns too, because SQLite refuses to
    // bind values to a statement that has been stepped and not reset.
    sqlite3_reset(y.find);
    if (stored) {
        return;
    }
    sqlite3_step(y.count);
    const int total = sqlite3_column_int(y.count, 0);
    sqlite3_reset(y.count);
    if (total >= 5000) {
        return;
    }
    sqlite3_stmt* s = y.insert;
    sqlite3_bind_double(s, 1, y.id);
    sqlite3_bind_double(s, 2, y.feed);
    sqlite3_bind_double(s, 3, 0);
    // Columns 4 to 9 are flags and small numbers, all 0 except column 5, which is the one the
    // plain insert in bench_store.cpp fills from unread().
    for (int column = 4; column <= 9; ++column) {
        sqlite3_bind_int(s, column, column == 5 ? 1 : 0);
    }
    sqlite3_bind_int(s, 10, y.date);
    // SQLITE_STATIC lets SQLite read the strings in place without a copy. They must stay unchanged
    // until the step below is done, and they do, since onEnd overwrites them only for the next
    // item.
    sqlite3_bind_text(s, 11, y.link.data(), static_cast<int>(y.link.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 12, y.author.data(), static_cast<int>(y.author.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 13, "", 0, SQLITE_STATIC);
    sqlite3_bind_text(s, 14, "", 0, SQLITE_STATIC);
    sqlite3_bind_int(s, 15, 0);
    sqlite3_bind_int(s, 16, 0);
    sqlite3_bind_text(s, 17, y.title.data(), static_cast<int>(y.title.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 18, "", 0, SQLITE_STATIC);
    sqlite3_bind_blob(s, 19, y.description.data(), static_cast<int>(y.description.size()), SQLITE_STATIC);
    // The position starts at 0 and is set by storeOrder once the channel's list has been read.
    sqlite3_bind_int(s, 20, 0);
    sqlite3_step(s);
    sqlite3_reset(s);
}

// The channel's order list: each stored article of the feed takes its place in it.
void storeOrder(Yardstick& y) {
    // Doubles work as keys because these ids are whole numbers far below 2^53 and so compare
    // exactly. For the text "1001001,1001002" the map holds places 0 and 1; an id listed twice
    // keeps its first place.
    std::unordered_map<double, int> places;
    const char* at = y.text.c_str();
    for (int p = 0; *at != '\0'; ++p) {
        char* end = nullptr;
        places.emplace(std::strtod(at, &end), p);
        at = *end == ',' ? end + 1 : end;
    }
    // The ids are gathered before any update, so no row is changed while the select is still
    // walking the same table.
    std::vector<double> stored;
    sqlite3_bind_double(y.ofFeed, 1, y.feed);
    while (sqlite3_step(y.ofFeed) == SQLITE_ROW) {
        stored.push_back(sqlite3_column_double(y.ofFeed, 0));
    }
    sqlite3_reset(y.ofFeed);
    for (double id : stored) {
        const auto found = places.find(id);
        // A stored article that the list does not name keeps the position it had.
        if (found != places.end()) {
            sqlite3_bind_int(y.position, 1, found->second);
            sqlite3_bind_double(y.position, 2, id);
            sqlite3_step(y.position);
            sqlite3_reset(y.position);
        }
    }
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* y = static_cast<Yardstick*>(data);
    const std::string tag(name);
    if (tag == "channel" || tag == "item") {
        // Expat passes attributes as alternating names and values ending in a null pointer, hence
        // the step of two.
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            if (std::string(attributes[i]) == "id") {
                (tag == "channel" ? y->feed : y->id) = std::strtod(attributes[i + 1], nullptr);
            }
        }
        if (tag == "channel") {
            // Opens the channel's transaction, which onEnd commits at the closing tag, so the 40
            // inserts and the position updates share one commit.
            sqlite3_exec(y->db, "begin transaction;", nullptr, nullptr, nullptr);
        }
    } else if (tag == "tolvfeed") {
        // The root element's values get their own transaction, committed here before the first
        // channel opens one, because SQLite does not nest plain transactions.
        sqlite3_exec(y->db, "begin transaction;", nullptr, nullptr, nullptr);
        for (int i = 0; attributes[i] != nullptr; i += 2) {
            const std::string attribute(attributes[i]);
            // The index is the place of the parameter in the prepared update of the state table.
            // The values are read in base 10, so tz "0100" is stored as 100.
            const int index = attribute == "token" ? 1 : attribute == "tz" ? 2 : attribute == "v" ? 3 : 0;
            if (index > 0) {
                sqlite3_bind_int64(y->state, index, std::strtoll(attributes[i + 1], nullptr, 10));
            }
        }
        sqlite3_step(y->state);
        sqlite3_reset(y->state);
        sqlite3_exec(y->db, "commit;", nullptr, nullptr, nullptr);
    }
    // Each start tag drops the text gathered so far, so an end tag finds only the text of its own
    // innermost element.
    y->text.clear();
    y->collecting = true;
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* y = static_cast<Yardstick*>(data);
    if (y->collecting) {
        // Expat may deliver one text in several calls, for instance when it crosses the end of a
        // 16 KB piece, so the parts are appended. The text has no terminating zero and only the
        // length bounds it.
        y->text.append(text, static_cast<size_t>(length));
    }
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* y = static_cast<Yardstick*>(data);
    const std::string tag(name);
    if (tag == "title") {
        y->title = y->text;
    } else if (tag == "link") {
        y->link = y->text;
    } else if (tag == "author") {
        y->author = y->text;
    } else if (tag == "date") {
        y->date = isoSeconds(y->text);
    } else if (tag == "description") {
        y->description = y->text;
    } else if (tag == "item") {
        // The fields are not cleared between items, so an item has to carry all five of them, as
        // those from reply() do.
        storeItem(*y);
    } else if (tag == "articles") {
        storeOrder(*y);
    } else if (tag == "channel") {
        sqlite3_exec(y->db, "commit;", nullptr, nullptr, nullptr);
    }
    y->collecting = false;
}

// Returns 1 only when the gzip stream reached its end and expat accepted all of it, otherwise 0.
int yardstickPass(Yardstick& y, const Reply& page) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &y);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    z_stream stream{};
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(page.gzipped.data()));
    stream.avail_in = static_cast<uInt>(page.gzipped.size());
    char piece[16384];
    int status = Z_OK;
    bool ok = true;
    while (status == Z_OK && ok) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        status = inflate(&stream, Z_NO_FLUSH);
        const int produced = static_cast<int>(sizeof piece - stream.avail_out);
        // The flag for the last piece is set once inflate reports the end of the stream, which
        // makes expat check that the document is complete. That last piece may be empty, and expat
        // allows this. An inflate error also ends the loop, through status.
        ok = XML_Parse(parser, piece, produced, status == Z_STREAM_END) != XML_STATUS_ERROR;
    }
    inflateEnd(&stream);
    XML_ParserFree(parser);
    return ok && status == Z_STREAM_END ? 1 : 0;
}

void BM_RefreshYardstick(benchmark::State& state) {
    const Reply& page = reply();
    const std::string folder = freshFolder("refresh-yardstick");
    Yardstick y;
    sqlite3_open((folder + "plain.db").c_str(), &y.db);
    sqlite3_exec(y.db,
                 "pragma synchronous = normal; pragma temp_store = memory; pragma locking_mode = exclusive; "
                 "pragma journal_mode = wal;",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(y.db, YardstickSchema, nullptr, nullptr, nullptr);
    prepareYardstick(y);
    for (auto _ : state) {
        state.PauseTiming();
        // The delete trigger fires for each row and brings the counter back to 0. Without that the
        // total would reach the 5000 limit during the third pass and inserts would stop.
        sqlite3_exec(y.db, "delete from articles;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (yardstickPass(y, page) == 0) {
            state.SkipWithError("the yardstick failed to read the reply");
            break;
        }
    }
    sqlite3_step(y.count);
    state.counters["articles"] = sqlite3_column_int(y.count, 0);
    sqlite3_reset(y.count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.xml.size()));
    // sqlite3_close refuses to close a connection that still has unfinalised statements, so these
    // go first.
    for (sqlite3_stmt* statement : {y.find, y.count, y.insert, y.ofFeed, y.position, y.state}) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(y.db);
}
BENCHMARK(BM_RefreshYardstick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The engine keeps its settings and caches under the XDG folders: a private set for the run.
    const std::string root = freshFolder("refresh-home");
    // Set before any engine exists, and overwriting values already in the environment, so the
    // user's own folders are not used.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        std::filesystem::create_directories(root + name);
        setenv(name, (root + name).c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    std::printf("reply: %zu bytes of XML, %zu gzipped\n", reply().xml.size(), reply().gzipped.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratio, ours to the yardstick (goal: >= 1.0):\n");
    // The names must match those of the registered functions, because the ratio is looked up by
    // them.
    reporter.printRatio("refresh: inflate, parse, store", "BM_RefreshReader", "BM_RefreshYardstick");
    benchmark::Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
