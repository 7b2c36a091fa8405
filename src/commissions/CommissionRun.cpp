#include "CommissionRun.h"

#include "Rules.h"

#include "core/data/Collation.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/PrivateProfile.h"
#include "core/data/ProgressReport.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace Commission {

namespace {

QString timeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // the embedded database hands the stored text: taken as it is, without a trip through the zone
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 19 && s.at(4) == u'-' && s.at(10) == u' ')
            return s.left(19);
    }
    return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

struct Line {
    QString priceId;
    Money quantity;
    QByteArrayView start;   // UTF-8 in the selection's buffer
    QByteArrayView end;
    QString name;
};

// The selection's cells as the database handed them: numbers as they are, texts side by side in
// one buffer; each value is made a QString, an int or an amount only where the run uses it, as a
// recordset would give it.
class Selection {
public:
    static constexpr int Width = 13;
    enum Column { Bill, BillCode, Emp, Hand, Kind, Item, Qty, Start, End, Name, PriceType, CardMode, OrderKey };

    Selection()
    {
        for (Column c : {Emp, Hand, Item, Name, CardMode})
            m_texts[c] = std::make_unique<Texts>();
    }
    void read(Database &db, const QString &sql, const QVariantList &params)
    {
        int at[Width] = {};
        bool found = false;
        db.readRows(sql, params, [&](const RowView &row) {
            if (!found) {
                const char16_t *names[Width] = {u"GrpBill", u"BillCode", u"GrpEmp", u"GrpHand", u"GrpKind", u"ItemID",
                                                u"Qty", u"StartAt", u"EndAt", u"PriceName", u"GrpPriceType",
                                                u"GrpCardMode", u"OrderKey"};
                for (int c = 0; c < Width; ++c)
                    at[c] = row.column(QStringView(names[c]));
                found = true;
            }
            for (const std::unique_ptr<Texts> &texts : m_texts)
                if (texts)
                    texts->ofRow.push_back(-1);
            for (int c = 0; c < Width; ++c) {
                Cell &v = newCell();
                if (at[c] < 0)
                    continue;   // a column the selection has not (the order's key of checkouts)
                v.kind = row.kind(at[c]);
                switch (v.kind) {
                case SqlValue::Integer:
                    v.i = row.integer(at[c]);
                    break;
                case SqlValue::Real:
                    v.d = std::round(row.real(at[c]) * 10000.0) / 10000.0;   // as a recordset rounds it
                    break;
                case SqlValue::Utf8: {
                    const QByteArrayView t = row.utf8(at[c]);
                    v.len = quint32(t.size());
                    if (Texts *texts = m_texts[c].get()) {
                        // a repeated code or name: its bytes kept once, the row naming it by number; an
                        // item's name is most often the one its item had before, compared first
                        const std::string_view key(t.data(), size_t(t.size()));
                        int *last = nullptr;
                        if (c == Name) {
                            const int item = m_texts[Item]->ofRow.back();
                            if (item >= 0) {
                                if (size_t(item) >= m_nameOfItem.size())
                                    m_nameOfItem.resize(size_t(item) + 1, -1);
                                last = &m_nameOfItem[size_t(item)];
                            }
                        }
                        int id;
                        if (last && *last >= 0 && texts->keys[size_t(*last)] == key) {
                            id = *last;
                        } else {
                            id = intern(Column(c), t);
                            if (last)
                                *last = id;
                        }
                        v.text = texts->keys[size_t(id)].data();
                        texts->ofRow.back() = id;
                    } else {
                        v.text = keep(t);
                    }
                    break;
                }
                case SqlValue::Null:
                    break;
                default:
                    v.i = qint64(m_others.size());
                    m_others.push_back(row.value(at[c]));
                    break;
                }
            }
        });
    }
    int rows() const { return m_ordered ? int(m_order.size()) : int(m_count / Width); }
    // the items of a selection read without them (selection's itemsJoined false): each distinct code
    // looked up once, as the joined selection would have: a line whose item earns no commission left
    // out, a line named by its item's name, or by its code where the item is gone or has no name
    void lookUpItems(Database &db)
    {
        Texts &codes = *m_texts[Item];
        const size_t n = codes.keys.size();
        enum : char { Gone, Earns, Idle };
        std::vector<char> state(n, Gone);
        std::vector<int> nameOf(n, -1);   // the item's name among the names, -1 for its code
        constexpr size_t Chunk = 500;
        for (size_t from = 0; from < n; from += Chunk) {
            const size_t count = std::min(Chunk, n - from);
            QVariantList params;
            params.reserve(qsizetype(count));
            for (size_t k = from; k < from + count; ++k)
                params << QString::fromUtf8(codes.keys[k].data(), qsizetype(codes.keys[k].size()));
            db.readRows(itemsQuery(int(count)), params, [&](const RowView &row) {
                const QByteArrayView code = row.utf8(0);
                const auto it = codes.ids.find(std::string_view(code.data(), size_t(code.size())));
                if (it == codes.ids.end() || row.kind(1) == SqlValue::Null)
                    return;
                const size_t id = size_t(it->second);
                state[id] = row.integer(2) != 0 ? Earns : Idle;
                if (row.integer(3) == 0 && row.kind(4) == SqlValue::Utf8)
                    nameOf[id] = intern(Name, row.utf8(4));
            });
        }
        Texts &names = *m_texts[Name];
        std::vector<int> kept;
        const size_t read = m_count / Width;
        kept.reserve(read);
        for (size_t r = 0; r < read; ++r) {
            const int id = codes.ofRow[r];
            if (id >= 0 && state[size_t(id)] == Idle)
                continue;
            kept.push_back(int(r));
            Cell &name = stored(r * Width + Name);
            const Cell &code = stored(r * Width + Item);
            if (id >= 0 && nameOf[size_t(id)] >= 0) {
                const std::string_view t = names.keys[size_t(nameOf[size_t(id)])];
                name.kind = SqlValue::Utf8;
                name.len = quint32(t.size());
                name.text = t.data();
                names.ofRow[r] = nameOf[size_t(id)];
            } else {
                name = code;
                if (code.kind == SqlValue::Utf8)
                    names.ofRow[r] = intern(Name, bytes(code));
            }
        }
        if (kept.size() < read) {
            m_order = std::move(kept);
            m_ordered = true;
        }
    }
    // The rows in group order, as the database sorts them (rows of equal keys as they were read): the
    // technician, the bill, the tag, the clock kind, the price kind and the card mode, then the item
    // (checkouts) or the order (service orders). Technician by technician, so that the rows are
    // written as the sub-table's index orders them; a run's counts are each technician's own, so each
    // one's groups are rated in the order of their bills as before. The codes compared with the
    // collation are ranked once, not compared again for every pair of rows.
    void sortGroups(bool byOrder)
    {
        const int n = rows();
        std::vector<int> rank[3] = {ranked(Emp, true), ranked(Hand, true), ranked(Item, true)};
        // as SQLite orders values of different kinds: null, numbers, texts, anything else
        const auto kindOf = [](const Cell &v) {
            return v.kind == SqlValue::Null ? 0 : v.kind == SqlValue::Integer || v.kind == SqlValue::Real ? 1
                : v.kind == SqlValue::Utf8 ? 2 : 3;
        };
        const auto compare = [&](int a, int b, Column c, const std::vector<int> *ranks) {
            const Cell &x = cell(a, c), &y = cell(b, c);
            const int kx = kindOf(x), ky = kindOf(y);
            if (kx != ky)
                return kx < ky ? -1 : 1;
            if (kx == 1) {
                const double p = number(x), q = number(y);
                return p < q ? -1 : p > q ? 1 : 0;
            }
            if (kx == 2) {
                if (ranks)
                    return (*ranks)[size_t(a)] < (*ranks)[size_t(b)] ? -1 : (*ranks)[size_t(a)] > (*ranks)[size_t(b)] ? 1 : 0;
                const int d = bytes(x).compare(bytes(y));   // a text without the collation: by its bytes
                return d < 0 ? -1 : d > 0 ? 1 : 0;
            }
            if (kx == 3) {
                const QString p = value(x).toString(), q = value(y).toString();
                return p < q ? -1 : p > q ? 1 : 0;
            }
            return 0;
        };
        std::vector<int> order(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            order[size_t(r)] = r;
        const std::pair<Column, const std::vector<int> *> keys[] = {
            {Emp, &rank[0]},      {Bill, nullptr},     {Hand, &rank[1]}, {Kind, nullptr},
            {PriceType, nullptr}, {CardMode, nullptr}, byOrder ? std::pair{OrderKey, nullptr} : std::pair{Item, &rank[2]}};
        constexpr int K = int(std::size(keys));
        // each key of each row as its kind and a number where the keys hold nothing, integers or texts
        // (a text by its rank, in the collation's order or by its bytes): rows then compare number by
        // number rather than cell by cell
        const auto key = std::make_unique_for_overwrite<qint64[]>(static_cast<size_t>(n) * K);   // each one set below
        bool plain = true;
        for (int k = 0; k < K && plain; ++k) {
            const auto [c, ranks] = keys[k];
            std::vector<int> byBytes;   // ranked where the column holds a text
            for (int r = 0; r < n && plain; ++r) {
                const Cell &v = cell(r, c);
                qint64 &to = key[size_t(r) * K + size_t(k)];
                switch (v.kind) {
                case SqlValue::Null: to = std::numeric_limits<qint64>::min(); break;
                case SqlValue::Integer:
                    plain = v.i > std::numeric_limits<qint64>::min() / 2 && v.i < std::numeric_limits<qint64>::max() / 2;
                    to = v.i;
                    break;
                case SqlValue::Utf8:
                    if (!ranks && byBytes.empty())
                        byBytes = ranked(c, false);
                    to = std::numeric_limits<qint64>::max() / 2 + (ranks ? (*ranks)[size_t(r)] : byBytes[size_t(r)]);
                    break;
                default: plain = false;
                }
            }
        }
        if (plain) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const qint64 *x = &key[size_t(a) * K], *y = &key[size_t(b) * K];
                for (int k = 0; k < K; ++k)
                    if (x[k] != y[k])
                        return x[k] < y[k];
                return false;
            });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                for (const auto &[c, ranks] : keys)
                    if (const int d = compare(a, b, c, ranks))
                        return d < 0;
                return false;
            });
        }
        for (int &r : order)
            r = int(storageRow(r));
        m_order = std::move(order);
        m_ordered = true;
    }
    // each row's text in column c ranked, in the collation's order or by its bytes (0 for a row of no
    // text): each distinct text ranked once
    std::vector<int> ranked(Column c, bool collation) const
    {
        const int n = rows();
        std::unordered_map<std::string_view, int> ids;
        std::vector<std::string_view> texts;
        std::vector<int> idOf;
        const Texts *kept = m_texts[c].get();
        if (kept) {
            texts = kept->keys;
        } else {
            idOf.assign(static_cast<size_t>(n), -1);
            for (int r = 0; r < n; ++r)
                if (const Cell &v = cell(r, c); v.kind == SqlValue::Utf8) {
                    const auto [it, added] = ids.try_emplace(std::string_view(v.text, v.len), int(texts.size()));
                    if (added)
                        texts.push_back(it->first);
                    idOf[size_t(r)] = it->second;
                }
        }
        std::vector<int> ranks;
        if (collation) {
            ranks = Collation::ranksUtf8(texts);
        } else {
            std::vector<int> byText(texts.size());
            for (size_t k = 0; k < byText.size(); ++k)
                byText[k] = int(k);
            std::sort(byText.begin(), byText.end(), [&](int x, int y) {
                return QByteArrayView(texts[size_t(x)]).compare(QByteArrayView(texts[size_t(y)])) < 0;
            });
            ranks.resize(texts.size());
            for (size_t k = 0; k < byText.size(); ++k)
                ranks[size_t(byText[k])] = int(k);
        }
        std::vector<int> out(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            const int id = kept ? kept->ofRow[storageRow(r)] : idOf[size_t(r)];
            out[size_t(r)] = id >= 0 ? ranks[size_t(id)] : 0;
        }
        return out;
    }
    // a row's cells and text numbers asked for ahead of their use: the rows are gone through in group
    // order, which jumps about the order they were read in
    void prefetch(int r) const
    {
        if (r >= rows())
            return;
        const size_t row = storageRow(r), k = row * Width;
        for (size_t c = 0; c < Width; c += 64 / sizeof(Cell))
            __builtin_prefetch(&stored(k + c));
        // the row's last byte: a row that starts late in a cache line ends in one more
        const Cell &last = stored(k + Width - 1);
        __builtin_prefetch(reinterpret_cast<const char *>(&last) + sizeof(Cell) - 1);
        for (const std::unique_ptr<Texts> &texts : m_texts)
            if (texts)
                __builtin_prefetch(&texts->ofRow[row]);
    }
    // a row's time texts asked for ahead, once its cells are at hand (prefetch further ahead)
    void prefetchTimes(int r) const
    {
        if (r >= rows())
            return;
        for (Column c : {Start, End})
            if (const Cell &v = cell(r, c); v.kind == SqlValue::Utf8)
                __builtin_prefetch(v.text);
    }
    // compared as stored, as Recordset::sameAt does
    bool same(int a, int b, Column c) const
    {
        const Cell &x = cell(a, c), &y = cell(b, c);
        if (x.kind == SqlValue::Null || y.kind == SqlValue::Null)
            return x.kind == y.kind;
        if (x.kind == SqlValue::Utf8 && y.kind == SqlValue::Utf8)
            return m_texts[c] ? x.text == y.text : bytes(x) == bytes(y);   // a kept text's bytes are held once
        if (x.kind == SqlValue::Integer && y.kind == SqlValue::Integer)
            return x.i == y.i;
        if ((x.kind == SqlValue::Integer || x.kind == SqlValue::Real) && (y.kind == SqlValue::Integer || y.kind == SqlValue::Real))
            return number(x) == number(y);
        return value(x) == value(y);
    }
    QString text(int r, Column c) const
    {
        const Cell &v = cell(r, c);
        switch (v.kind) {
        case SqlValue::Utf8: {
            // codes and names repeat: each distinct text made once, its rows sharing it
            if (Texts *texts = m_texts[c].get()) {
                const size_t id = size_t(texts->ofRow[storageRow(r)]);
                if (texts->made.size() < texts->keys.size()) {
                    texts->made.resize(texts->keys.size());
                    texts->isMade.resize(texts->keys.size());
                }
                if (!texts->isMade[id]) {
                    texts->made[id] = QString::fromUtf8(bytes(v));
                    texts->isMade[id] = true;
                }
                return texts->made[id];
            }
            return QString::fromUtf8(bytes(v));
        }
        case SqlValue::Null: return QString();
        case SqlValue::Integer: return QString::number(v.i);
        default: return value(v).toString();
        }
    }
    // the text in UTF-8 as a QString of it would be written: a stored text not copied, valid while the
    // selection lives
    QByteArray utf8(int r, Column c) const
    {
        const Cell &v = cell(r, c);
        return v.kind == SqlValue::Utf8 ? QByteArray::fromRawData(v.text, qsizetype(v.len)) : text(r, c).toUtf8();
    }
    int integer(int r, Column c) const
    {
        const Cell &v = cell(r, c);
        return v.kind == SqlValue::Integer ? int(v.i) : v.kind == SqlValue::Null ? 0 : value(v).toInt();
    }
    Money amount(int r, Column c) const
    {
        const Cell &v = cell(r, c);
        switch (v.kind) {
        case SqlValue::Integer: return Money::fromUnits(v.i * Money::unitsPerYuan);
        case SqlValue::Real: return Money::fromDouble(v.d);
        case SqlValue::Null: return Money();
        default: return Money::fromVariant(value(v));
        }
    }
    // "yyyy-mm-dd hh:mm:ss" (empty for Null): a stored time text as it is, anything else converted
    QByteArrayView time(int r, Column c)
    {
        const Cell &v = cell(r, c);
        if (v.kind == SqlValue::Null)
            return {};
        if (v.kind == SqlValue::Utf8) {
            const QByteArrayView t = bytes(v);
            bool ascii = t.size() >= 19 && t[4] == '-' && t[10] == ' ';
            for (int k = 0; k < 19 && ascii; ++k)
                ascii = uchar(t[k]) < 0x80;
            if (ascii)
                return t.first(19);
        }
        m_converted.push_back(timeText(value(v)).toUtf8());
        return m_converted.back();
    }

private:
    struct Cell {
        SqlValue::Kind kind;
        quint32 len;                  // the text's length
        union {
            qint64 i;                 // the number, or the other value's index
            double d;
            const char *text;
        };
    };
    // cells and texts are kept in blocks that never move: reading a month copies nothing twice
    static constexpr size_t CellsPerBlock = size_t(1) << 16;
    static constexpr size_t BytesPerBlock = size_t(1) << 20;
    Cell &newCell()
    {
        // blocks left unset: each cell is set as it is taken, not cleared first as a whole block
        if (m_count % CellsPerBlock == 0)
            m_cells.push_back(std::make_unique_for_overwrite<Cell[]>(CellsPerBlock));
        Cell &v = m_cells.back()[m_count++ % CellsPerBlock];
        v.kind = SqlValue::Null;
        v.len = 0;
        v.i = 0;
        return v;
    }
    const char *keep(QByteArrayView t)
    {
        const size_t n = size_t(t.size());
        if (m_bytes.empty() || m_used + n > BytesPerBlock) {
            m_bytes.push_back(std::make_unique_for_overwrite<char[]>(std::max(n, BytesPerBlock)));
            m_used = 0;
        }
        char *at = m_bytes.back().get() + m_used;
        if (n > 0)
            std::memcpy(at, t.data(), n);
        m_used = n > BytesPerBlock ? BytesPerBlock : m_used + n;
        return at;
    }
    size_t storageRow(int r) const { return size_t(m_ordered ? m_order[size_t(r)] : r); }
    // a text of a column of codes or names kept once: its number
    int intern(Column c, QByteArrayView t)
    {
        Texts &texts = *m_texts[c];
        const std::string_view key(t.data(), size_t(t.size()));
        auto it = texts.ids.find(key);
        if (it == texts.ids.end()) {
            const char *at = keep(t);
            it = texts.ids.emplace(std::string_view(at, key.size()), int(texts.keys.size())).first;
            texts.keys.push_back(it->first);
        }
        return it->second;
    }
    // the k-th cell as stored (row by row, Width a row)
    Cell &stored(size_t k) { return m_cells[k / CellsPerBlock][k % CellsPerBlock]; }
    const Cell &stored(size_t k) const { return m_cells[k / CellsPerBlock][k % CellsPerBlock]; }
    const Cell &cell(int r, Column c) const { return stored(storageRow(r) * Width + size_t(c)); }
    static QByteArrayView bytes(const Cell &v) { return QByteArrayView(v.text, qsizetype(v.len)); }
    static double number(const Cell &v) { return v.kind == SqlValue::Integer ? double(v.i) : v.d; }
    QVariant value(const Cell &v) const
    {
        switch (v.kind) {
        case SqlValue::Null: return QVariant();
        case SqlValue::Integer: return QVariant(v.i);
        case SqlValue::Real: return QVariant(v.d);
        case SqlValue::Utf8: return QString::fromUtf8(bytes(v));
        default: return m_others[size_t(v.i)];
        }
    }
    std::vector<std::unique_ptr<Cell[]>> m_cells;
    size_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_bytes;
    size_t m_used = 0;   // of the last block of bytes
    std::vector<QVariant> m_others;
    std::deque<QByteArray> m_converted;   // times made from other values (kept in place)
    std::vector<int> m_order;             // the rows read, in group order, or those kept
    bool m_ordered = false;
    // the texts of a column of codes or names, each distinct one once
    struct Texts {
        std::unordered_map<std::string_view, int> ids;
        std::vector<std::string_view> keys;   // by id, in the order first read
        std::vector<int> ofRow;               // each stored row's id, -1 for no text
        std::vector<QString> made;            // by id, made where asked for
        std::vector<bool> isMade;
    };
    std::unique_ptr<Texts> m_texts[Width];   // null for a column of other texts
    std::vector<int> m_nameOfItem;           // by the item's text number, the name it was last read with
};

// f merged into e: quantities summed, times widened (a non-positive e takes f's times)
void merge(Line &e, Line &f)
{
    if (e.quantity > Money()) {
        e.start = std::min(e.start, f.start);   // an empty time is the smallest
        e.end = std::max(e.end, f.end);
    } else {
        e.start = f.start;
        e.end = f.end;
    }
    e.quantity += f.quantity;
    f.priceId.clear();
    f.quantity = Money();
}

QString priceKindText(int priceType, const QString &cardMode)
{
    if (priceType > 0) {
        switch (priceType) {
        case 1: return u"会员价"_s;
        case 2: return u"团体价"_s;
        case 3: return u"套票价"_s;
        default: return QString();
        }
    }
    return cardMode.isEmpty() ? QString() : u"贵宾卡项目"_s + cardMode;
}

void rateGroup(RunContext &ctx, const QString &emp, const QString &priceKind, QList<Line> &lines);
}

// the orders of the period with the six group keys as Grp* columns (the run puts them in group order);
// an order whose item is gone from the catalogue is kept, named by its code, and rated by the rules
// that remain (the technicians' rates of its code). Without the items joined, the lines come without
// their names and unfiltered by their items: the run looks the items up once each (itemsQuery).
QString selection(int sheetKind, bool repeatOption, bool itemsJoined)
{
    const QString lines = sheetKind == 1 ? u"Orders"_s : u"Center_Orders"_s;
    // the lines are read by their time and their items looked up by key, either way: joined left
    const QString item = itemsJoined ? CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, lines + u".PriceID"_s) : QString();
    const QString earning = itemsJoined ? u" and (Prices.PriceID is null or (Prices.EmpSumPrice>0 and COALESCE(Prices.TcEnable,0)<>0))"_s
                                        : QString();
    const QString priceCols = (itemsJoined ? u" "_s
                                                 + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s,
                                                                          lines + u".PriceID"_s)
                                                 + u" as PriceName,"_s
                                           : QString())
                              + u" Case When Orders.Recv_PriceType Is Null Then -1 Else Orders.Recv_PriceType End as GrpPriceType,"
                                " Case When Orders.Card_PriceMode Is Null Then '' Else Orders.Card_PriceMode End as GrpCardMode"_s;
    if (sheetKind == 1)
        return u"select Orders.BillID as GrpBill, Orders.BillCode as BillCode, Orders.EmpCode as GrpEmp,"
               " COALESCE(Orders.HandCode,'') as GrpHand, Orders.WorkSele as GrpKind, Orders.PriceID as ItemID,"
               " Orders.ItemNum as Qty, Orders.WorkStartTime as StartAt, Orders.WorkEndTime as EndAt,"_s
               + priceCols + u" from Orders"_s + item + u" where Orders.RecvTime>=? and Orders.RecvTime<=?"_s + earning
               + u" and COALESCE(Orders.EmpCode,'')<>'' and Orders.ItemNum<>0"_s;
    const QString kind = repeatOption ? u"Center_Orders.Odditional_2"_s : u"Center_Orders.WorkSele"_s;
    return u"select Center_Orders.SourceID as GrpBill, Center_Bills.ID as BillCode, Center_Orders.EmpCode as GrpEmp,"
           " COALESCE(Center_Orders.HandCode,'') as GrpHand, "_s
           + kind
           + u" as GrpKind, Center_Orders.PriceID as ItemID, Center_Orders.ItemNum as Qty,"
             " Center_Orders.WorkStartTime as StartAt, Center_Orders.WorkEndTime as EndAt, Center_Orders.ID as OrderKey,"_s
           + priceCols + u" from Center_Orders"_s + item
           + u" inner join Center_Bills on Center_Orders.SourceID = Center_Bills.ID"
             " left outer join Orders on Center_Orders.OrderID = Orders.OrderID"
             " where Center_Orders.ModiTime>=? and Center_Orders.ModiTime<=?"_s
           + earning + u" and COALESCE(Center_Orders.EmpCode,'')<>''"_s;
}

QString itemsQuery(int codes)
{
    QStringList marks;
    marks.reserve(codes);
    for (int i = 0; i < codes; ++i)
        marks << u"(?)"_s;
    // as the joined selection takes them: the catalogue's row of the code, whether it earns commission,
    // and whether its name is blank (the line then named by its code)
    return u"select v.column1 as Code, Prices.PriceID as Found,"
           " Case When Prices.EmpSumPrice>0 and COALESCE(Prices.TcEnable,0)<>0 Then 1 Else 0 End as Earns,"
           " Case When %1='' Then 1 Else 0 End as NoName, Prices.PriceName as PriceName"
           " from (values %2) v left join Prices on Prices.PriceID=v.column1"_s.arg(
               DBConn().dialect().blank(u"Prices.PriceName"_s), marks.join(u','));
}

namespace {

void rateGroup(RunContext &ctx, const QString &emp, const QString &priceKind, QList<Line> &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            if (!lines[i].priceId.isEmpty() && lines[j].priceId == lines[i].priceId)
                merge(lines[i], lines[j]);
    // items of one price group of the technician's own rule are one line under the first item
    const auto own = ctx.memberRule.constFind(emp);
    if (own != ctx.memberRule.constEnd() && *own == ctx.groupRule) {
        const QHash<QString, ItemRate> items = ctx.rates.value(ctx.groupRule);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].priceId.isEmpty())
                continue;
            const QString g = items.value(lines[i].priceId).group;
            if (g.isEmpty())
                continue;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                const QString &other = lines[j].priceId;
                if (!other.isEmpty() && other != lines[i].priceId && items.contains(other) && items.value(other).group == g)
                    merge(lines[i], lines[j]);
            }
        }
    }
    for (const Line &l : lines)
        if (!l.priceId.isEmpty())
            AddCommissionRow(ctx, emp, l.priceId, l.quantity, l.start, l.end, priceKind, l.name);
}
}

bool RunCommission(int subTableId, int sheetKind, ProgressReport *progress, RunContext &ctx)
{
    // the key patterns of the quantity keys, for whoever edits sys.ini; a file that cannot be written
    // is told after the run, which goes on without them
    const QPair<QString, QString> samples[] = {{u"美容TC"_s, u"M0.TC"_s},
                                               {u"美容TC"_s, u"M0.Name"_s},
                                               {u"项目数量统计为金额"_s, u"项目名称(金额).Money"_s},
                                               {u"项目数量统计为金额"_s, u"项目名称(提成).TC"_s}};
    ctx.iniError.clear();
    ctx.list.reset();
    for (const auto &[section, key] : samples)
        if (!PrivateProfile::writeString(section, key, QString(), ctx.iniFile, &ctx.iniError))
            break;

    Database &db = DBConn();
    Recordset sub = db.query(u"select WorkStartTime, WorkEndTime from EmpGongZi_Bills where ID=?"_s, {subTableId});
    if (sub.eof())
        return false;
    const QDateTime start = sub.value(u"WorkStartTime"_s).toDateTime();
    const QDateTime end = sub.value(u"WorkEndTime"_s).toDateTime();
    ctx.subTableId = subTableId;
    ctx.seedClockCounts();
    ctx.loadSnapshots();
    const bool option = sheetKind != 1 && Rules::repeatClocksAsRequested();

    ProgressScope scope(progress);
    Transaction tx;
    db.exec(u"delete from EmpGongZi_OrderList where SourceID=? and BillCode is not null"_s, {subTableId});
    if (option)
        MarkRepeatClocks(start, end);
    // on the embedded database the sub-table's list is the rows kept with those written after them
    // (kept only where the run commits)
    auto noList = qScopeGuard([&] { ctx.list.reset(); });
    const QString written = u"EmpGongZi_OrderList"_s;
    if (ctx.readList && db.storesAsWritten(written))
        if (const qint64 key = db.nextRowKey(written); key > 0)
            ctx.beginList(ctx.readList(), key);
    struct Writer {
        RunContext &ctx;
        ~Writer()
        {
            ctx.endRows();
            ctx.billCode.clear();   // the selection's bytes it stands on go with the run
        }
    } writer{ctx};
    Selection rows;
    // on the embedded database the items are looked up once each rather than joined to every line
    const bool joined = !db.dialect().isSqlite();
    rows.read(db, db.dialect().blanks(selection(sheetKind, option, joined)), {start, end});
    if (!joined)
        rows.lookUpItems(db);
    rows.sortGroups(sheetKind != 1);
    const int total = rows.rows();
    if (total > 0)
        scope.begin(total);

    auto sameGroup = [&](int a, int b) {
        for (Selection::Column c : {Selection::Bill, Selection::Emp, Selection::Hand, Selection::Kind,
                                    Selection::PriceType, Selection::CardMode})
            if (!rows.same(a, b, c))
                return false;
        return true;
    };
    QString lastEmp;
    for (int r = 0; r < total;) {
        const QString emp = rows.text(r, Selection::Emp);
        ctx.billCode = rows.utf8(r, Selection::BillCode);
        if (r == 0 || emp != lastEmp) {   // a technician's groups come one after another
            const auto tech = ctx.technicians.constFind(emp);
            ctx.empName = (tech == ctx.technicians.constEnd() ? u"(未找到)"_s
                                                              : tech->name + (tech->left ? u"(离职)"_s : QString()))
                              .toUtf8();
            lastEmp = emp;
        }
        ctx.clockKind = rows.integer(r, Selection::Kind);
        const QString priceKind = priceKindText(rows.integer(r, Selection::PriceType), rows.text(r, Selection::CardMode));
        ctx.beginGroup(emp);
        QList<Line> lines;
        int next = r;
        for (; next < total && (next == r || sameGroup(r, next)); ++next) {
            rows.prefetch(next + 12);
            rows.prefetchTimes(next + 6);
            lines.append({rows.text(next, Selection::Item), rows.amount(next, Selection::Qty),
                          rows.time(next, Selection::Start), rows.time(next, Selection::End),
                          rows.text(next, Selection::Name)});
        }
        rateGroup(ctx, emp, priceKind, lines);
        scope.step(next - r);
        r = next;
    }
    if (ctx.list)
        ctx.endList(db.nextRowKey(written));
    tx.commit();
    noList.dismiss();
    // the lines whose item is gone were rated by the technicians' rates of their code alone
    const QString lines = sheetKind == 1 ? u"Orders"_s : u"Center_Orders"_s;
    if (!CatalogueCodes::goneCodes(db, CatalogueCodes::Item, lines, u"PriceID"_s).isEmpty())
        CatalogueCodes::tell(CatalogueCodes::Item,
                             CatalogueCodes::missing(db, CatalogueCodes::Item, u"l.PriceID"_s,
                                                     u" from %1 l where l.%2>=? and l.%2<=? and %3<>''"_s.arg(
                                                         lines, sheetKind == 1 ? u"RecvTime"_s : u"ModiTime"_s,
                                                         db.dialect().blank(u"l.EmpCode"_s)),
                                                     {start, end}),
                             u"提成方案中该项目的设置"_s, u"统计提成"_s);
    return true;
}

void MarkRepeatClocks(const QDateTime &start, const QDateTime &end)
{
    Database &db = DBConn();
    Transaction tx;
    db.exec(u"update Center_Orders set Odditional_2=WorkSele where ModiTime>=? and ModiTime<=?"_s, {start, end});
    Recordset r = db.query(db.dialect().blanks(
                               u"select ID, SourceID, EmpCode, COALESCE(HandCode,'') as Hand, WorkSele, PriceID, ItemNum "
                               "from Center_Orders where ModiTime>=? and ModiTime<=? and COALESCE(EmpCode,'')<>'' "
                               "order by SourceID, EmpCode, COALESCE(HandCode,''), OperateTime"_s),
                           {start, end});
    QVariantList marked;
    const int n = r.recordCount();
    for (int i = 0; i < n;) {
        auto same = [&](int a, int b) {
            for (int c : {1, 2, 3, 4})
                if (!r.sameAt(a, b, c))
                    return false;
            return true;
        };
        int end_ = i + 1;
        while (end_ < n && same(i, end_))
            ++end_;
        if (r.valueAt(i, 4).toInt() == 1) {
            int counter = 0;
            QString firstItem;
            Money firstQty;
            QVariantList listed;
            for (int k = i; k < end_; ++k) {
                ++counter;
                const QString item = r.valueAt(k, 5).toString();
                const Money qty = Money::fromVariant(r.valueAt(k, 6));
                if (counter == 1) {
                    firstItem = item;
                    firstQty = qty;
                } else if (item == firstItem && qty == -firstQty) {
                    counter = 0;
                } else {
                    listed << r.valueAt(k, 0);
                }
            }
            if (counter >= 2)
                marked += listed;
        }
        i = end_;
    }
    // each row by its key: the rows were read in the period a moment ago, in this transaction
    PreparedStatement mark(db, u"update Center_Orders set Odditional_2=2 where ID=?"_s);
    for (const QVariant &id : std::as_const(marked))
        mark.run({id});
    tx.commit();
}
}
