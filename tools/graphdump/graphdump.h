// The graph dump: a graph described as JSON is handed to the response graph
// as the main window's refresh does, painted, and its layout and each curve's
// points, columns, runs and selection come back as JSON (with the drawing
// steps on request). Malformed input gives a message and exit code 2.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

struct GraphDumpResult {
    int exitCode = 0;
    std::string out;
    std::string error;
};

GraphDumpResult RunGraphDump(std::string_view input, bool withDisplayList);

}  // namespace kestra
