/*
 * Turns stored ad events into nested XML. The table is read in provider and ad order, and one pass
 * over the rows opens and closes elements whenever the provider or ad differs from the row before.
 * Grouping rests on that order alone: equal ids that are not adjacent give separate elements.
 */
#include "data/protocol/AdEventsDocument.h"

#include "data/protocol/ProtocolEngine.h"
#include "data/store/AdEventRecord.h"
#include "data/store/AdEventTable.h"
#include "data/store/Query.h"
#include "platform/core/StringBuffer.h"

String AdEventsDocument::build(const std::vector<AdEventRow>& rows) {
    StringBuffer out(u"<adr>");
    bool providerOpen = false;
    bool adOpen = false;
    // Lives outside the loop: a row whose type is outside 0 to 4 repeats the letter of the row
    // before, or a space if it is first.
    char16_t letter = u' ';
    const AdEventRow* previous = nullptr;
    for (const AdEventRow& row : rows) {
        // Provider -1 never joins a group; each such row opens its own element, written as p="0"
        // but with an empty token. An open ad must be closed before its provider.
        if (previous == nullptr || row.provider == -1 || row.provider != previous->provider) {
            if (adOpen) {
                out.append(u"</ad>");
                adOpen = false;
            }
            if (providerOpen) {
                out.append(u"</provider>");
            }
            out.append(u"<provider p=\"");
            out.append(static_cast<int32_t>(row.provider == -1 ? 0 : row.provider));
            out.append(row.provider == 0 ? u"\" token=\"0\">" : u"\" token=\"\">");
            providerOpen = true;
        }
        // The adOpen test comes first because previous is still null on the first row. Rows with
        // ad id 0 are not merged: each gets its own "no-ad" element. Rows for ads 5, 5 and 7 of
        // one provider give two elements, the first with two events.
        if (!adOpen || previous->adId == 0 || previous->adId != row.adId) {
            if (adOpen) {
                out.append(u"</ad>");
            }
            out.append(u"<ad id=\"");
            if (row.adId == 0) {
                out.append(u"no-ad");
            } else {
                out.append(row.adId);
            }
            out.append(u"\">");
            adOpen = true;
        }
        static const char16_t letters[] = u"ibwpe";
        if (row.type >= 0 && row.type <= 4) {
            letter = letters[row.type];
        }
        out.append(u"<event type=\"");
        out.append(letter);
        out.append(u"\" t=\"");
        out.append(row.time);
        out.append(u'"');
        if (row.value > 0) {
            out.append(u" f=\"");
            out.append(row.value);
            out.append(u'"');
        }
        out.append(u"/>");
        previous = &row;
    }
    if (adOpen) {
        out.append(u"</ad>");
    }
    if (providerOpen) {
        out.append(u"</provider>");
    }
    out.append(u"</adr>");
    return out.toString();
}

String AdEventsDocument::fromTable(ProtocolEngine* engine) {
    std::vector<AdEventRow> rows;
    Database* database = engine != nullptr ? engine->database() : nullptr;
    AdEventTable* events = engine != nullptr ? engine->adEvents() : nullptr;
    if (database == nullptr || events == nullptr) {
        // Without an engine, database or table the result is still a complete document,
        // "<adr></adr>".
        return build(rows);
    }
    Query query(*database);
    query.orderBy(AdEventRecord::Provider, false);
    query.orderBy(AdEventRecord::AdId, false);
    static const int columns[] = {AdEventRecord::AdId, AdEventRecord::Provider, AdEventRecord::Time,
                                  AdEventRecord::Value, AdEventRecord::Type};
    bool more = query.open(*events, columns, 5);
    while (more) {
        AdEventRecord row;
        more = query.next(*events, row);
        // The record is filled only when next gives true, so the step that ends the loop adds no
        // row.
        if (more) {
            rows.push_back({row.adId(), row.provider(), row.time(), row.value(), row.type()});
        }
    }
    return build(rows);
}
