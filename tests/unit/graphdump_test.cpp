// The graph dump tool: JSON in, the graph's numbers out, malformed input refused.
#include <doctest/doctest.h>

#include <string>

#include "graphdump.h"
#include "json.h"

namespace kestra {

// Each input fails a different rule. There is empty text, a top-level array, a fractional or
// negative width, and fields outside their accepted range. There are channels that are not an
// array of objects or hold wrongly typed values, and 17 channel entries. Then come syntax faults:
// a trailing comma, a bad escape, a cut literal, two top-level values, and nesting deeper than
// accepted.
TEST_CASE("graphdump refuses malformed input with a message and exit code 2") {
    const char* const inputs[] = {
        "",
        "[1, 2]",
        "{\"width\": 1.5}",
        "{\"width\": -1}",
        "{\"dpiBand\": 5}",
        "{\"currentChannel\": 16}",
        "{\"overlayMask\": 65536}",
        "{\"selBand\": 31}",
        "{\"channels\": {}}",
        "{\"channels\": [{\"gain\": [1, 2]}]}",
        "{\"channels\": [{\"q\": [\"a\"]}]}",
        "{\"channels\": [{\"hpf\": {\"freq\": \"x\"}}]}",
        "{\"channels\": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}",
        "{\"width\": 1100,}",
        "{\"a\": \"\\x\"}",
        "{\"a\": tru}",
        "{} {}",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
        "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    };
    for (const char* input : inputs) {
        CAPTURE(input);
        const GraphDumpResult r = RunGraphDump(input, false);
        CHECK(r.exitCode == 2);
        CHECK(r.out.empty());
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the tool's prefix.
        CHECK(r.error.rfind("graphdump: ", 0) == 0);
    }
}

// Channel 0 has gains and a 20 Hz high-pass filter, and the other two channels are empty objects.
// The output is read back through the same ParseJson used for input.
TEST_CASE("graphdump hands the graph in as the window does and prints layout and curves") {
    std::string gains = "[";
    // Builds 31 band gains: 150 everywhere except 120 at band 17, the band given as hoverBand
    // below.
    for (int b = 0; b < 31; ++b) gains += (b ? "," : "") + std::to_string(b == 17 ? 120 : 150);
    gains += "]";
    const std::string input = "{\"overlayMask\": 6, \"hoverBand\": 17, \"channels\": [{\"gain\": " + gains +
                              ", \"hpf\": {\"freq\": 20, \"type\": 0, \"slope\": 3}}, {}, {}]}";
    // true adds the display list to the output; the last check runs the same input with false and
    // finds none.
    const GraphDumpResult r = RunGraphDump(input, true);
    REQUIRE(r.exitCode == 0);
    JsonValue out;
    std::string error;
    REQUIRE(ParseJson(r.out, out, error));
    const JsonValue* layout = out.Find("layout");
    REQUIRE(layout);
    CHECK(layout->Find("left")->number == 83);
    CHECK(layout->Find("zeroDbY")->number == 69);
    const JsonValue* curves = out.Find("curves");
    REQUIRE(curves);
    REQUIRE(curves->items.size() == 3);  // CH2, CH3, then the current CH1
    CHECK(curves->items[0].Find("channel")->number == 1);
    const JsonValue& current = curves->items[2];
    CHECK(current.Find("channel")->number == 0);
    CHECK(current.Find("filterOff")->number == 2);
    CHECK(current.Find("columns")->items.size() == 955);
    CHECK(current.Find("columns")->items[540].number == 57.0);
    CHECK(current.Find("bandPoints")->items[17].items[0].items[0].number == 530);
    CHECK(current.Find("hpfPoints")->items[0].items[0].number == -871);
    CHECK(current.Find("lpfPoints")->items.size() == 4);
    // Columns as the shortest text that reads back as the same float.
    CHECK(r.out.find("65.88701") != std::string::npos);
    const JsonValue* runs = current.Find("runs");
    REQUIRE(runs);
    REQUIRE(!runs->items.empty());
    const JsonValue& run = runs->items[0];
    // A run's points cover first to last inclusive, so there are last - first + 1 of them.
    CHECK(run.Find("points")->items.size() == run.Find("last")->number - run.Find("first")->number + 1);
    REQUIRE(out.Find("displayList"));
    bool lit = false;
    // The hover label for band 17 must appear among the display list's text steps.
    for (const JsonValue& step : out.Find("displayList")->items)
        if (step.Find("text") && step.Find("text")->text == "F:1000 Q:4.32 G:3.0") lit = true;
    CHECK(lit);
    CHECK(RunGraphDump(input, false).out.find("displayList") == std::string::npos);
}

}  // namespace kestra
