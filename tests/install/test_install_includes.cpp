// The installer's files, read as source: which of its parts includes which. A part is a
// header and the file of the same name (install_copy.h and install_copy.cpp); parts may
// build on one another but never in a circle, and the windows know nothing of who
// answers the procedure.
#include "scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using include_graph = std::map<std::string, std::set<std::string>>;  // part -> parts it includes

// The includes among the files of the folder, by part; includes of files outside it are
// left out.
include_graph read_includes(const fs::path& folder) {
    include_graph graph;
    std::set<std::string> headers;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".h") headers.insert(entry.path().filename().string());
    const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string part = entry.path().stem().string();
        graph[part];
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, include_line) && headers.count(match[1]) &&
                fs::path(match[1].str()).stem() != part)
                graph[part].insert(fs::path(match[1].str()).stem().string());
    }
    return graph;
}

// One circle of the graph as its parts in order, the first again at the end ("a b a");
// empty when there is none.
std::string find_circle(const include_graph& graph) {
    enum class mark { unseen, on_path, done };
    std::map<std::string, mark> marks;
    std::vector<std::string> path;
    std::string circle;
    std::function<bool(const std::string&)> visit = [&](const std::string& part) {
        marks[part] = mark::on_path;
        path.push_back(part);
        const auto found = graph.find(part);
        if (found != graph.end())
            for (const std::string& next : found->second) {
                if (marks[next] == mark::on_path) {
                    for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at)
                        circle += *at + " ";
                    circle += next;
                    return true;
                }
                if (marks[next] == mark::unseen && visit(next)) return true;
            }
        path.pop_back();
        marks[part] = mark::done;
        return false;
    };
    for (const auto& [part, includes] : graph)
        if (marks[part] == mark::unseen && visit(part)) return circle;
    return "";
}

// Every part the part builds on, through any number of includes.
std::set<std::string> reached_from(const include_graph& graph, const std::string& part) {
    std::set<std::string> reached;
    std::vector<std::string> to_visit = {part};
    while (!to_visit.empty()) {
        const std::string at = to_visit.back();
        to_visit.pop_back();
        const auto found = graph.find(at);
        if (found == graph.end()) continue;
        for (const std::string& next : found->second)
            if (reached.insert(next).second) to_visit.push_back(next);
    }
    return reached;
}

TEST(InstallIncludes, FindCircleFindsOnlyCircles) {
    EXPECT_EQ(find_circle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}), "");
    EXPECT_EQ(find_circle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
    EXPECT_EQ(find_circle({{"a", {"b"}}, {"b", {"a"}}}), "a b a");
    EXPECT_EQ(find_circle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), "b c b");
}

TEST(InstallIncludes, TheInstallersPartsIncludeEachOtherInNoCircle) {
    const include_graph graph = read_includes(source_path("install"));
    ASSERT_GT(graph.size(), 5u);
    EXPECT_EQ(find_circle(graph), "");
}

// The windows show what they are given; which front asks, and the unattended run,
// stand above them.
TEST(InstallIncludes, TheWindowsBuildOnNoFront) {
    const include_graph graph = read_includes(source_path("install"));
    for (const std::string windows : {"install_windows", "install_prompts", "install_progress"}) {
        ASSERT_TRUE(graph.count(windows)) << windows;
        for (const std::string front :
             {"install_front", "install_screen_front", "install_unattended", "install_arguments"})
            EXPECT_FALSE(reached_from(graph, windows).count(front)) << windows << " builds on " << front;
    }
}

}  // namespace
