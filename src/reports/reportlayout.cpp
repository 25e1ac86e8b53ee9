/*
 * Turns the rows of a report into pages and hands them one by one to a sink. For a row read, run()
 * finds the outermost changed group, closes and opens groups and pushes the computed bands. push()
 * places a band at once or, inside a kept group, holds it in a Block until the group closes or
 * outgrows a page. place() alone decides on column and page breaks for bands. Reading can
 * therefore run ahead of placing, which is why group and report totals are counted on reading,
 * running and page totals on placing.
 */
#include "reportlayout.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

#include "reportdata.h"

namespace chronodex::reports {

namespace {

// Tolerance in millimetres, so that rounding in the summed heights does not push a band that just
// fits onto the next page.
constexpr double kEpsilon = 0.001;

// A band printed for one row (or one group, or once), its items computed, not yet placed.
struct Instance {
    const Band* band = nullptr;
    std::shared_ptr<const RowData> row;
    QList<PageItem> items;  // y relative to the band's top
    double height = 0;
    bool detail = false;
    bool newPageBefore = false;
    int opensLevel = -1;                   // the header of a group of this level
    int closesLevel = -1;                  // the footer of a group of this level
    // One value for each total with a running or page scope, in the order of the definition's
    // totals; place() pairs them by that order.
    QList<db::Value> placedContributions;  // to the running and page totals
};

// The instances of a group kept together, with the kept groups nested in it.
struct Block {
    // When block is set the node stands for a nested kept group and its instance is unused.
    struct Node {
        Instance instance;
        std::unique_ptr<Block> block;
    };
    std::vector<Node> nodes;
    // Includes the nested blocks; spill() takes off what it has placed.
    double height = 0;
    bool spilled = false;  // larger than a page: no longer kept together
};

struct Accumulator {
    double sum = 0;
    std::int64_t count = 0;
    QSet<QString> distinct;

    void reset() { *this = {}; }
    void add(TotalDef::Kind kind, const db::Value& v) {
        // Blanks count for no kind of total: a count is of filled values, and the average of 4,
        // blank and 8 is 6.
        if (v.isBlank())
            return;
        ++count;
        if (kind == TotalDef::Kind::CountDistinct)
            distinct.insert(v.debugText());
        else
            sum += v.toDouble();
    }
    db::Value value(TotalDef::Kind kind) const {
        switch (kind) {
            case TotalDef::Kind::Sum:
                return sum;
            case TotalDef::Kind::Count:
                return count;
            case TotalDef::Kind::CountDistinct:
                return std::int64_t(distinct.size());
            case TotalDef::Kind::Average:
                // An average over no values is 0, which also avoids dividing by zero.
                return count ? sum / double(count) : 0.0;
        }
        return {};
    }
};

bool placedScope(int scope) {
    return scope == TotalDef::kRunning || scope == TotalDef::kPage;
}

class Layout {
public:
    // Fonts are gathered up front because the sink gets the page format, fonts included, before
    // the first page. They are keyed by the address of each item, so the definition must stay in
    // place and unchanged while this object lives.
    Layout(const ReportDefinition& r, const ReportEnvironment& env, PageSink& sink)
        : m_r(r), m_env(env), m_sink(sink), m_rows(r.totals.size()), m_placed(r.totals.size()) {
        m_format.setup = r.page;
        for (const Band* band : allBands())
            for (const ReportItem& item : band->items)
                m_fontOf.insert(&item, fontIndex(item.font));
        // The font is set before text(), which copies the band's font into the item.
        m_notice.font.pointSize = 11;
        m_notice.font.bold = true;
        m_notice.height = 12;
        m_notice.text(0, 4, r.page.printableWidth(), r.emptyNotice, Align::Center);
        m_fontOf.insert(&m_notice.items.first(), fontIndex(m_notice.font));
        m_placedHeaders.resize(r.groups.size());
    }

    LayoutResult run(db::Database& db, const LayoutControl& control);

private:
    QList<const Band*> allBands() const {
        QList<const Band*> bands = {&m_r.pageHeader, &m_r.title, &m_r.detail, &m_r.summary, &m_r.pageFooter};
        for (const GroupDef& g : m_r.groups)
            bands << &g.header << &g.footer;
        return bands;
    }
    quint8 fontIndex(const FontSpec& f) {
        const qsizetype i = m_format.fonts.indexOf(f);
        if (i >= 0)
            return quint8(i);
        m_format.fonts.append(f);
        return quint8(m_format.fonts.size() - 1);
    }

    QList<db::Value> totalsSnapshot() const {
        QList<db::Value> values;
        values.reserve(m_r.totals.size());
        for (int i = 0; i < m_r.totals.size(); ++i) {
            const TotalDef& t = m_r.totals[i];
            values.append((placedScope(t.scope) ? m_placed[i] : m_rows[i]).value(t.kind));
        }
        return values;
    }

    // Computes the items now, with the totals as they stand, not when the band is placed. A group
    // footer must therefore be made before the next group resets its totals.
    Instance make(const Band& band, std::shared_ptr<const RowData> row, int page = 0) {
        Instance inst;
        inst.band = &band;
        inst.height = band.height;
        inst.row = std::move(row);
        const QList<db::Value> totals = totalsSnapshot();
        PrintContext ctx{inst.row.get(), &totals, page, &m_env};
        inst.items.reserve(band.items.size());
        for (const ReportItem& item : band.items) {
            PageItem out;
            out.kind = item.kind;
            out.align = item.align;
            out.font = m_fontOf.value(&item);
            out.rect = item.rect.translated(m_r.page.marginLeft, 0);
            // A rule with negative width runs to the right margin: at x = 10 on 190 printable
            // millimetres it becomes 180 wide.
            if (item.kind == PageItem::Kind::Rule && item.rect.width() < 0)
                out.rect.setWidth(m_r.page.printableWidth() - item.rect.x());
            if (item.kind != PageItem::Kind::Rule && item.value) {
                const db::Value v = item.value(ctx);
                if (item.kind == PageItem::Kind::CheckBox) {
                    out.checked = v.toBool();
                } else {
                    out.text = item.format.format(v, m_env.numbers, m_env.dates);
                    if (item.suppressRepeated) {
                        // The last text is remembered across groups and pages. A, A, B, A prints
                        // A, nothing, B, A.
                        QString& last = m_lastText[&item];
                        if (out.text == last)
                            out.text.clear();
                        else
                            last = out.text;
                    }
                }
            }
            inst.items.append(std::move(out));
        }
        return inst;
    }

    double bodyBottom() const { return m_r.page.height() - m_r.page.marginBottom - m_r.pageFooter.height; }
    // The room on a page without the title or reprinted group headers.
    double bodyHeight() const { return bodyBottom() - m_r.page.marginTop - m_r.pageHeader.height; }
    double remaining() const { return bodyBottom() - m_y; }

    int columnCount() const { return std::max<int>(1, int(m_r.columnLefts.size())); }
    double columnOffset() const { return m_r.columnLefts.isEmpty() ? 0.0 : m_r.columnLefts[m_column]; }

    void put(const Instance& inst, double dx = 0) {
        for (PageItem item : inst.items) {
            item.rect.translate(dx, m_y);
            m_page.items.append(std::move(item));
        }
        m_y += inst.height;
    }

    void startPage(const std::shared_ptr<const RowData>& row, bool continuation) {
        m_page = Page();
        m_page.number = ++m_pageNumber;
        // Page totals restart before the page header is made, so that it does not show those of
        // the page before.
        for (int i = 0; i < m_r.totals.size(); ++i)
            if (m_r.totals[i].scope == TotalDef::kPage)
                m_placed[i].reset();
        m_y = m_r.page.marginTop;
        m_column = 0;
        put(make(m_r.pageHeader, row, m_page.number));
        m_pageOpen = true;
        m_bodyEmpty = true;
        // The title belongs to the first page only, and columns there start below it.
        if (m_pageNumber == 1 && !m_r.title.isEmpty())
            put(make(m_r.title, row, m_page.number));
        m_bodyTop = m_y;
        if (continuation)
            for (int level = 0; level < m_placedHeaders.size(); ++level)
                if (m_r.groups[level].reprintHeader && m_placedHeaders[level])
                    put(*m_placedHeaders[level]);
    }

    void finishPage() {
        if (!m_pageOpen)
            return;
        // The footer sits at a fixed height however full the body is. It takes the last row
        // placed, since the last row read may still wait in a kept block.
        m_y = bodyBottom();
        put(make(m_r.pageFooter, m_lastPlaced, m_page.number));
        m_pageOpen = false;
        ++m_pagesDone;
        // A sink that refuses a page stops the run; the row loop sees this before it reads again.
        if (!m_sink.addPage(std::move(m_page)))
            m_stopped = true;
    }

    void place(const Instance& inst) {
        if (!m_pageOpen) {
            startPage(inst.row, false);
        } else if (inst.newPageBefore && !m_bodyEmpty) {
            finishPage();
            startPage(inst.row, false);
        } else if (inst.height > remaining() + kEpsilon && !m_bodyEmpty) {
            if (m_column + 1 < columnCount()) {
                ++m_column;
                m_y = m_bodyTop;
            } else {
                finishPage();
                startPage(inst.row, true);
            }
        }
        put(inst, columnOffset());
        // Bands without height, such as undefined group headers, do not make a page count as used.
        if (inst.height > 0)
            m_bodyEmpty = false;
        if (inst.opensLevel >= 0) {
            // Headers of this level and deeper belong to groups that have ended. Opening level 1
            // of three forgets levels 1 and 2 and then keeps the new header for reprinting.
            for (int level = inst.opensLevel; level < m_placedHeaders.size(); ++level)
                m_placedHeaders[level].reset();
            m_placedHeaders[inst.opensLevel] = std::make_shared<Instance>(inst);
        }
        // Once its footer is placed, a group's header must not return on later pages.
        if (inst.closesLevel >= 0)
            for (int level = inst.closesLevel; level < m_placedHeaders.size(); ++level)
                m_placedHeaders[level].reset();
        // Only now does the row count in running and page totals, so a page footer covers just the
        // rows printed up to it.
        if (inst.detail) {
            int c = 0;
            for (int i = 0; i < m_r.totals.size(); ++i)
                if (placedScope(m_r.totals[i].scope))
                    m_placed[i].add(m_r.totals[i].kind, inst.placedContributions[c++]);
            m_lastPlaced = inst.row;
        }
    }

    static const std::shared_ptr<const RowData>& firstRow(const Block& b) {
        // A static null pointer, because the function returns a reference even for a block without
        // nodes.
        static const std::shared_ptr<const RowData> none;
        for (const Block::Node& n : b.nodes)
            return n.block ? firstRow(*n.block) : n.instance.row;
        return none;
    }

    void placeNode(const Block::Node& node) {
        if (node.block)
            placeBlock(*node.block);
        else
            place(node.instance);
    }

    void placeBlock(const Block& b) {
        // A block that does not fit moves to a new page as a whole. If its first header also asks
        // for a new page, place() finds the body empty and adds no second one. A spilled block
        // skips this and breaks where its bands do.
        if (!b.spilled && m_pageOpen && !m_bodyEmpty && b.height > remaining() + kEpsilon) {
            finishPage();
            startPage(firstRow(b), true);
        }
        for (const Block::Node& node : b.nodes)
            placeNode(node);
    }

    static double heightOf(const Block::Node& node) {
        return node.block ? node.block->height : node.instance.height;
    }

    // A kept group larger than a page cannot be kept together: what of it is complete is placed
    // at once, so that memory never holds more than about a page of it.
    void spill() {
        // Works from the outermost block inwards. An inner block is never higher than the one
        // around it, so the first that fits ends the search.
        for (size_t level = 0; level < m_open.size(); ++level) {
            Block* b = m_open[level];
            if (b->height <= bodyHeight())
                return;
            b->spilled = true;
            // While a deeper block is open, the last node is that block and still growing, so it
            // stays.
            const size_t complete = b->nodes.size() - (level + 1 < m_open.size() ? 1 : 0);
            for (size_t i = 0; i < complete; ++i) {
                placeNode(b->nodes[i]);
                const double h = heightOf(b->nodes[i]);
                // With a body of 250, an outer block of 260 made of two rows of 5 and an open
                // inner block of 250 places the rows and drops to 250; the inner block then fits
                // and stays whole.
                for (size_t up = 0; up <= level; ++up)
                    m_open[up]->height -= h;
            }
            b->nodes.erase(b->nodes.begin(), b->nodes.begin() + complete);
        }
    }

    void push(Instance inst) {
        if (m_open.empty()) {
            place(inst);
            return;
        }
        // A band adds to the height of each open block, since all of them contain it.
        for (Block* b : m_open)
            b->height += inst.height;
        m_open.back()->nodes.push_back({std::move(inst), nullptr});
        spill();
    }

    // The positions before the first detail row stay blank, each as high as a detail band.
    void pushBlankPositions(const std::shared_ptr<const RowData>& row) {
        // A first position of 4 pushes three blanks. They are not marked as detail, so they add
        // nothing to totals.
        for (int i = 1; i < m_r.firstPosition; ++i) {
            Instance blank;
            blank.band = &m_r.detail;
            blank.row = row;
            blank.height = m_r.detail.height;
            push(std::move(blank));
        }
    }

    void openKept() {
        auto block = std::make_unique<Block>();
        // m_open only points at blocks: the outermost is owned by m_root, a nested one by its
        // parent's node. Each is allocated separately, so the pointer survives growth of the node
        // list.
        Block* raw = block.get();
        if (m_open.empty())
            m_root = std::move(block);
        else
            m_open.back()->nodes.push_back({Instance(), std::move(block)});
        m_open.push_back(raw);
    }

    void closeKept() {
        m_open.pop_back();
        // A nested block stays in its parent when it closes; placing waits for the outermost,
        // which decides first whether everything fits.
        if (m_open.empty()) {
            placeBlock(*m_root);
            m_root.reset();
        }
    }

    void openGroups(int from, const std::shared_ptr<const RowData>& row) {
        for (int level = from; level < m_r.groups.size(); ++level) {
            const GroupDef& g = m_r.groups[level];
            for (int i = 0; i < m_r.totals.size(); ++i)
                if (m_r.totals[i].scope >= level)
                    m_rows[i].reset();
            // The block opens before the header is pushed and closes after the footer, so both
            // stay with their rows.
            if (g.keepTogether)
                openKept();
            Instance header = make(g.header, row);
            header.newPageBefore = g.newPage;
            header.opensLevel = level;
            push(std::move(header));
        }
    }

    void closeGroups(int downTo) {
        // Innermost first, so footers nest like their headers. They use the previous row, as the
        // current one already belongs to the next group.
        for (int level = int(m_r.groups.size()) - 1; level >= downTo; --level) {
            const GroupDef& g = m_r.groups[level];
            Instance footer = make(g.footer, m_previous);
            footer.closesLevel = level;
            push(std::move(footer));
            if (g.keepTogether)
                closeKept();
        }
    }

    const ReportDefinition& m_r;
    const ReportEnvironment& m_env;
    PageSink& m_sink;
    PageFormat m_format;
    QHash<const ReportItem*, quint8> m_fontOf;
    QHash<const ReportItem*, QString> m_lastText;
    Band m_notice;

    std::vector<Accumulator> m_rows;    // group and report totals, as rows are read
    std::vector<Accumulator> m_placed;  // running and page totals, as rows are placed

    Page m_page;
    int m_pageNumber = 0;
    int m_pagesDone = 0;
    bool m_pageOpen = false;
    bool m_bodyEmpty = true;
    bool m_stopped = false;
    double m_y = 0;
    double m_bodyTop = 0;
    int m_column = 0;
    std::shared_ptr<const RowData> m_lastPlaced;
    // The last row read, which may not be placed yet.
    std::shared_ptr<const RowData> m_previous;
    QList<std::shared_ptr<Instance>> m_placedHeaders;

    std::unique_ptr<Block> m_root;
    std::vector<Block*> m_open;
};

LayoutResult Layout::run(db::Database& db, const LayoutControl& control) {
    LayoutResult result;
    ReportRows rows;
    if ((result.error = rows.open(db, m_r.data)))
        return result;
    std::int64_t total = 0;
    // The rows are counted only if someone listens to progress, since nothing else uses the
    // figure.
    if (control.progress && (result.error = rows.count(&total)))
        return result;
    // Comes after opening and counting, so a failure there leaves the sink untouched.
    m_sink.begin(m_format);

    QList<db::Value> keys(m_r.groups.size());
    while (!m_stopped) {
        if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
            // Cancelling, like an error, returns without finishing the open page or calling end()
            // on the sink.
            result.cancelled = true;
            result.pages = m_pagesDone;
            return result;
        }
        std::shared_ptr<const RowData> row;
        if ((result.error = rows.next(&row)))
            return result;
        if (!row)
            break;
        // Group keys and total expressions are computed without totals, so they can depend only on
        // the row and the environment.
        const PrintContext ctx{row.get(), nullptr, 0, &m_env};
        // The number of groups stands for no change; the first row has nothing to compare with and
        // opens every level from 0.
        int changed = m_previous ? int(m_r.groups.size()) : 0;
        for (int level = 0; level < m_r.groups.size(); ++level) {
            const db::Value key = m_r.groups[level].key ? m_r.groups[level].key(ctx) : db::Value();
            // The outermost difference wins, even if deeper keys are equal. From (A, 1, x) to (A,
            // 2, x) changed is 1: levels 2 and 1 close, then 1 and 2 open.
            if (changed == m_r.groups.size() && !(key == keys[level]))
                changed = level;
            keys[level] = key;
        }
        // The order matters: footers need the old totals, opening resets them, and only then is
        // the new row added.
        if (m_previous)
            closeGroups(changed);
        openGroups(changed, row);
        if (!m_previous)
            pushBlankPositions(row);
        QList<db::Value> contributions;
        for (int i = 0; i < m_r.totals.size(); ++i) {
            const TotalDef& t = m_r.totals[i];
            const db::Value v = t.expr ? t.expr(ctx) : db::Value();
            if (placedScope(t.scope))
                contributions.append(v);
            else
                m_rows[i].add(t.kind, v);
        }
        m_previous = row;
        // Made after the totals took this row in, so a group or report total in the detail band
        // includes it.
        Instance detail = make(m_r.detail, row);
        detail.detail = true;
        detail.placedContributions = std::move(contributions);
        push(std::move(detail));
        ++result.rows;
        if (control.progress && result.rows % 256 == 0)
            control.progress(result.rows, total);
    }
    if (!m_stopped) {
        if (result.rows == 0) {
            // An empty report still gets its page header, title, notice and footer, all computed
            // without a row.
            startPage(nullptr, false);
            put(make(m_notice, nullptr));
        } else {
            // The remaining groups close first, which also places any kept block, so the summary
            // can be placed directly.
            closeGroups(0);
            if (!m_r.summary.isEmpty())
                place(make(m_r.summary, m_previous));
        }
        finishPage();
    }
    if (control.progress)
        control.progress(result.rows, total);
    result.pages = m_pagesDone;
    // A refusal by the sink is reported as cancelled, and end() is called only after a complete
    // run.
    result.cancelled = m_stopped;
    if (!m_stopped)
        m_sink.end();
    return result;
}

}  // namespace

LayoutResult layoutReport(db::Database& db, const ReportDefinition& report, const ReportEnvironment& env,
                          PageSink& sink, const LayoutControl& control) {
    Layout layout(report, env, sink);
    return layout.run(db, control);
}

}  // namespace chronodex::reports
