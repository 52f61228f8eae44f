// The files of catpad's folder include each other without a circle: each file (a .cpp
// and its .h taken as one) may use those below it, never one that uses it back.
#include "scratch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using include_graph = std::map<std::string, std::set<std::string>>;

// Each file's stem to the stems of the folder's own headers it includes.
include_graph folder_includes(const fs::path& folder) {
    include_graph graph;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (path.extension() == ".cpp" || path.extension() == ".h") graph[path.stem().string()];
    }
    const std::regex include_line("^#include \"([^\"/]+)\\.h\"");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        const std::string from = path.stem().string();
        std::ifstream in(path);
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, include_line) && graph.count(match[1]) && match[1] != from)
                graph[from].insert(match[1]);
    }
    return graph;
}

// A circle through the graph as "a -> b -> a"; empty when there is none.
std::string find_circle(const include_graph& graph) {
    std::map<std::string, int> state;  // 1 on the path now, 2 done
    std::vector<std::string> path;
    std::string circle;
    auto visit = [&](auto& self, const std::string& node) -> void {
        state[node] = 1;
        path.push_back(node);
        for (const std::string& next : graph.at(node)) {
            if (!circle.empty()) break;
            if (state[next] == 1) {
                auto at = std::find(path.begin(), path.end(), next);
                for (; at != path.end(); ++at) circle += *at + " -> ";
                circle += next;
            } else if (state[next] == 0) {
                self(self, next);
            }
        }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, edges] : graph)
        if (circle.empty() && state[node] == 0) visit(visit, node);
    return circle;
}

TEST(Includes, CatpadHasNoCircle) {
    include_graph graph = folder_includes(source_path("catpad"));
    ASSERT_TRUE(graph.count("keys") && graph.count("walk"));
    EXPECT_EQ(find_circle(graph), "");
    EXPECT_FALSE(graph["keys"].count("walk"));
    EXPECT_FALSE(graph["walk"].count("keys"));
}

// The search itself: a circle of three is found, a diamond is none.
TEST(Includes, CircleSearch) {
    EXPECT_EQ(find_circle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
    EXPECT_EQ(find_circle({{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d", {}}}), "");
}

}  // namespace
