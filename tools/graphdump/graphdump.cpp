/*
 * Turns a JSON graph description into JSON output. The input is parsed, its display settings are
 * read with range checks, and its channels overwrite a model that starts from default parameters.
 * A Spectrum is then refreshed for the client rectangle, given its selection and highlight, and
 * painted. CurveWriter writes each curve into the output while Paint runs, between the layout
 * object and the closing bracket of "curves", and AppendDisplayList can add the fonts and drawing
 * steps from the filled DisplayList. Any input error stops the run with exit code 2, a message and
 * empty output.
 */
#include "graphdump.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "graph/response_graph.h"
#include "json.h"
#include "model/defaults.h"

namespace kestra {

namespace {

// Screen DPI for each dpiBand value 0 to 4, the range RunGraphDump accepts for that member.
constexpr int NOMINAL_DPI[5] = {96, 120, 144, 168, 192};
// Upper bound accepted for width and height.
constexpr int MAX_CLIENT_SIDE = 16384;

// Reads the members of the input into a model and the graph's display state.
class InputReader {
public:
    // Holds a reference to the caller's error string. Each check returns false after Fail stores
    // its message, so checks chain with && and the first failure's message is kept.
    explicit InputReader(std::string& error) : m_error(error) {}

    // A missing member is not an error: out keeps the caller's default.
    bool Int(const JsonValue& obj, const char* key, int& out, long long min, long long max) {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        return IntValue(*v, key, out, min, max);
    }

    // Takes only whole numbers within [min, max], so 2.5, or 70000 against a 0..16384 bound,
    // fails. The range check comes before the cast, so the cast sees an in-range value whenever
    // the bounds fit in int.
    bool IntValue(const JsonValue& v, const std::string& what, int& out, long long min, long long max) {
        if (v.kind != JsonValue::Kind::Number || v.number != std::floor(v.number) || v.number < min ||
            v.number > max)
            return Fail(what + ": expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
        out = static_cast<int>(v.number);
        return true;
    }

    // The member must be an array of exactly BAND_COUNT items. A double row takes any number, an
    // int row each whole number in the 32-bit range, and a failure names the item, e.g.
    // "channels[2].gain[5]".
    template <typename T>
    bool Row(const JsonValue& obj, const char* key, T (&row)[BAND_COUNT], const std::string& where) {
        const JsonValue* v = obj.Find(key);
        if (!v) return true;
        if (v->kind != JsonValue::Kind::Array || v->items.size() != BAND_COUNT)
            return Fail(where + "." + key + ": expected an array of 31 numbers");
        for (int b = 0; b < BAND_COUNT; ++b) {
            const JsonValue& item = v->items[b];
            const std::string what = where + "." + key + "[" + std::to_string(b) + "]";
            if constexpr (std::is_same_v<T, double>) {
                if (item.kind != JsonValue::Kind::Number) return Fail(what + ": expected a number");
                row[b] = item.number;
            } else if (!IntValue(item, what, row[b], INT32_MIN, INT32_MAX)) {
                return false;
            }
        }
        return true;
    }

    // A filter is an optional object whose freq, type and slope are each optional, so only the
    // given values replace the model's.
    bool Filter(const JsonValue& channel, const char* key, int& hz, int& type, int& slope, const std::string& where) {
        const JsonValue* f = channel.Find(key);
        if (!f) return true;
        if (f->kind != JsonValue::Kind::Object) return Fail(where + "." + key + ": expected an object");
        const std::string at = where + "." + key;
        return Int(*f, "freq", hz, INT32_MIN, INT32_MAX) && Int(*f, "type", type, INT32_MIN, INT32_MAX) &&
               Int(*f, "slope", slope, INT32_MIN, INT32_MAX);
    }

    bool Fail(const std::string& message) {
        m_error = message;
        return false;
    }

private:
    std::string& m_error;
};

// std::to_chars without a format writes the shortest text that reads back as the same float; 32
// chars is room for any float.
void AppendFloat(std::string& out, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendPoint(std::string& out, int x, int y) {
    out += '[' + std::to_string(x) + ',' + std::to_string(y) + ']';
}

void AppendPointF(std::string& out, float x, float y) {
    out += '[';
    AppendFloat(out, x);
    out += ',';
    AppendFloat(out, y);
    out += ']';
}

// A curve without that filter's shape writes null.
void AppendFilter(std::string& out, const FilterShape* shape) {
    if (!shape) {
        out += "null";
        return;
    }
    out += '[';
    for (int i = 0; i < FILTER_SHAPE_POINTS; ++i) {
        if (i) out += ',';
        AppendPoint(out, shape->p[i].x, shape->p[i].y);
    }
    out += ']';
}

// Writes each curve as the paint computes it.
struct CurveWriter : CurveSink {
    std::string& out;
    int left;
    bool first = true;
    CurveWriter(std::string& o, int l) : out(o), left(l) {}

    // Appends one JSON object per curve, with a comma before all but the first. Band, high-pass
    // and low-pass handle points are written as given. Run positions and x values are shifted by
    // left, since column i is drawn at x = left + i.
    void OnCurve(const CBezier& b, int, int, int filterOff) override {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        out += "\"channel\":" + std::to_string(b.Channel()) + ",\"bandPoints\":[";
        for (int band = 0; band < BAND_COUNT; ++band) {
            out += band ? ",[" : "[";
            for (int i = 0; i < BAND_SHAPE_POINTS; ++i) {
                if (i) out += ',';
                AppendPoint(out, b.BandPoints(band).p[i].x, b.BandPoints(band).p[i].y);
            }
            out += ']';
        }
        out += "],\"hpfPoints\":";
        AppendFilter(out, b.HighPassPoints());
        out += ",\"lpfPoints\":";
        AppendFilter(out, b.LowPassPoints());
        out += ",\"filterOff\":" + std::to_string(filterOff) + ",\"columns\":[";
        const std::vector<float>& columns = b.Columns();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) out += ',';
            AppendFloat(out, columns[i]);
        }
        out += "],\"runs\":[";
        for (size_t r = 0; r < b.Runs().size(); ++r) {
            const CurveRun& run = b.Runs()[r];
            out += r ? ",{" : "{";
            out += "\"first\":" + std::to_string(left + run.first) + ",\"last\":" + std::to_string(left + run.last) +
                   ",\"points\":[";
            // Interior points take their y from columns, while a run's end points use firstY and
            // lastY. With left 40 and a run from 2 to 4, the points are [42,firstY],
            // [43,columns[3]] and [44,lastY].
            for (int i = run.first; i <= run.last; ++i) {
                if (i > run.first) out += ',';
                const float y = i == run.first ? run.firstY : (i == run.last ? run.lastY : columns[i]);
                AppendPointF(out, static_cast<float>(left + i), y);
            }
            out += "]}";
        }
        out += "],\"selection\":[";
        for (int i = 0; i < b.SelectionCount(); ++i) {
            if (i) out += ',';
            AppendPointF(out, b.Selection()[i].x, b.Selection()[i].y);
        }
        out += "]}";
    }
};

void AppendDisplayList(std::string& out, const DisplayList& list) {
    // Indexed by the Draw value, so its order must follow the Draw enumeration's order.
    static const char* const kinds[] = {"fillRect", "line", "text", "curve", "polygon"};
    out += ",\n\"fonts\":[";
    for (int f = 0; f < GRAPH_FONT_COUNT; ++f) {
        if (f) out += ',';
        out += "{\"face\":" + JsonQuote(list.fonts[f].face) + ",\"height\":" + std::to_string(list.fonts[f].height) +
               ",\"weight\":" + std::to_string(list.fonts[f].weight) + '}';
    }
    out += "],\n\"displayList\":[";
    for (size_t i = 0; i < list.steps.size(); ++i) {
        const DrawStep& s = list.steps[i];
        out += i ? ",\n  {" : "\n  {";
        // Colour is written in a, r, g, b order.
        out += std::string("\"kind\":\"") + kinds[static_cast<int>(s.kind)] + "\",\"colour\":[" +
               std::to_string(s.colour.a) + ',' + std::to_string(s.colour.r) + ',' + std::to_string(s.colour.g) +
               ',' + std::to_string(s.colour.b) + ']';
        switch (s.kind) {
        // Fill rectangles and lines both write two corner or end points; only lines add a pen
        // style.
        case Draw::FillRect:
        case Draw::Line:
            if (s.kind == Draw::Line) out += std::string(",\"pen\":\"") + (s.pen == PenStyle::Dot ? "dot" : "solid") + '"';
            out += ",\"from\":";
            AppendPoint(out, s.ax, s.ay);
            out += ",\"to\":";
            AppendPoint(out, s.bx, s.by);
            break;
        case Draw::Text:
            out += ",\"at\":";
            AppendPoint(out, s.ax, s.ay);
            out += ",\"font\":" + std::to_string(s.font) + ",\"text\":" + JsonQuote(s.text);
            break;
        case Draw::Curve:
        case Draw::Polygon:
            out += ",\"points\":[";
            // Each curve or polygon owns count points starting at first in the list's shared
            // points array.
            for (uint32_t p = 0; p < s.count; ++p) {
                if (p) out += ',';
                AppendPointF(out, list.points[s.first + p].x, list.points[s.first + p].y);
            }
            out += ']';
            break;
        }
        out += '}';
    }
    out += "]";
}

}  // namespace

GraphDumpResult RunGraphDump(std::string_view input, bool withDisplayList) {
    GraphDumpResult result;
    // Every input error goes through here: exit code 2, a message prefixed with "graphdump: " and
    // ending in a newline, and cleared output, returned by value as the function's result.
    const auto malformed = [&](const std::string& message) {
        result.exitCode = 2;
        result.error = "graphdump: " + message + "\n";
        result.out.clear();
        return result;
    };

    JsonValue doc;
    std::string error;
    if (!ParseJson(input, doc, error)) return malformed(error);
    if (doc.kind != JsonValue::Kind::Object) return malformed("expected a JSON object");

    // Starts from default parameters, so members and channels the input leaves out keep their
    // defaults.
    auto model = std::make_unique<Model>();
    ResetAllParameters(*model);
    // Defaults for members the input may omit; -1 for the selection and hover values means none.
    int width = 1100, height = 150, dpiBand = 0, current = 0, overlay = 0, peqMode = 1;
    int selBand = -1, selFilter = -1, hoverBand = -1, hoverMarker = -1;
    InputReader in(error);
    // Checked in order with &&, so the first bad member's message is the one reported.
    const bool ok = in.Int(doc, "width", width, 0, MAX_CLIENT_SIDE) && in.Int(doc, "height", height, 0, MAX_CLIENT_SIDE) &&
                    in.Int(doc, "dpiBand", dpiBand, 0, 4) && in.Int(doc, "currentChannel", current, 0, 15) &&
                    in.Int(doc, "overlayMask", overlay, 0, 0xFFFF) && in.Int(doc, "peqMode", peqMode, 0, 1) &&
                    in.Int(doc, "selBand", selBand, -1, 30) && in.Int(doc, "selFilter", selFilter, -1, 1) &&
                    in.Int(doc, "hoverBand", hoverBand, -1, 30) && in.Int(doc, "hoverMarker", hoverMarker, -1, 1);
    if (!ok) return malformed(error);

    // There may be fewer channels than CHANNEL_COUNT; entry c fills channel c, and the rest keep
    // defaults.
    if (const JsonValue* channels = doc.Find("channels")) {
        if (channels->kind != JsonValue::Kind::Array || channels->items.size() > CHANNEL_COUNT)
            return malformed("channels: expected an array of at most 16 channels");
        for (size_t c = 0; c < channels->items.size(); ++c) {
            const JsonValue& ch = channels->items[c];
            const std::string where = "channels[" + std::to_string(c) + "]";
            if (ch.kind != JsonValue::Kind::Object) return malformed(where + ": expected an object");
            Model& m = *model;
            if (!in.Row(ch, "freq", m.eqFreq[c], where) || !in.Row(ch, "gain", m.eqGain[c], where) ||
                !in.Row(ch, "q", m.eqQ[c], where) ||
                !in.Filter(ch, "hpf", m.hpfFreq[c], m.hpfType[c], m.hpfSlope[c], where) ||
                !in.Filter(ch, "lpf", m.lpfFreq[c], m.lpfType[c], m.lpfSlope[c], where))
                return malformed(error);
        }
    }

    model->currentChannel = current;
    model->overlayMask = static_cast<uint16_t>(overlay);
    Spectrum graph(*model);
    // dpiBand was checked to be 0..4, so this index stays inside NOMINAL_DPI.
    graph.SetScreenDpi(NOMINAL_DPI[dpiBand]);
    const GraphRect client{0, 0, width, height};
    RefreshGraph(graph, *model, client, peqMode, false);
    // Negative values skip these calls. A highlight is set when either hover value is given, with
    // the other passed as -1.
    if (selBand >= 0) graph.SelectBand(selBand);
    if (selFilter >= 0) graph.SelectFilterHandle(selFilter, false);
    if (hoverBand >= 0 || hoverMarker >= 0) graph.SetHighlight(hoverBand, hoverMarker);

    // The layout is read after refresh and selection, and written before painting so that "curves"
    // can be filled while Paint runs.
    const GraphLayout& l = graph.State().m_layout;
    std::string& out = result.out;
    out = "{\"layout\":{\"left\":" + std::to_string(l.left) + ",\"top\":" + std::to_string(l.top) +
          ",\"right\":" + std::to_string(l.right) + ",\"bottom\":" + std::to_string(l.bottom) +
          ",\"px5dB\":" + std::to_string(l.px5dB) + ",\"zeroDbY\":" + std::to_string(l.zeroDbY) +
          ",\"span\":" + std::to_string(l.span) + ",\"pixelsPerDecade\":" + std::to_string(l.pixelsPerDecade) +
          "},\n\"curves\":[";
    CurveWriter writer(out, l.left);
    DisplayList list;
    // Paint calls writer.OnCurve for each curve and fills list with drawing steps, which are
    // written only when withDisplayList is set.
    graph.Paint(list, client, &writer);
    out += "]";
    if (withDisplayList) AppendDisplayList(out, list);
    out += "}\n";
    return result;
}

}  // namespace kestra
