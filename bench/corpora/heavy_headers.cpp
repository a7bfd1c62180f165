// A translation unit that is mostly standard library: many heavy headers, each
// put to work so that its templates are instantiated, plus a little user code
// of the kinds the bounds and type rules look at. Compiles on its own with
// -std=c++20; nothing here is meant to run.

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <bitset>
#include <charconv>
#include <chrono>
#include <complex>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iomanip>
#include <iostream>
#include <list>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <queue>
#include <random>
#include <regex>
#include <set>
#include <shared_mutex>
#include <span>
#include <sstream>
#include <stack>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <valarray>
#include <variant>
#include <vector>

namespace corpus {

// Ordering, equality and hashing all use name only, so the set, the unordered set and std::unique
// treat records with equal names as one.
struct Record {
    std::string name;
    int weight = 0;
    double score = 0.0;
    bool operator<(const Record& other) const { return name < other.name; }
};

struct RecordHash {
    // Hashes the same field that operator== compares, as the unordered set needs.
    std::size_t operator()(const Record& r) const { return std::hash<std::string>{}(r.name); }
};

inline bool operator==(const Record& a, const Record& b) {
    return a.name == b.name;
}

using Value = std::variant<int, double, std::string, std::vector<int>>;

// Containers of several element types, their algorithms and iterators.
std::size_t Containers(const std::vector<std::string>& words) {
    std::vector<Record> records;
    std::map<std::string, std::vector<int>> positions;
    std::unordered_map<std::string, std::size_t> counts;
    std::set<Record> ordered;
    std::unordered_set<Record, RecordHash> unique;
    std::multimap<int, std::string> byLength;
    std::deque<double> window;
    std::list<std::pair<int, std::string>> pairs;
    std::priority_queue<int, std::vector<int>, std::greater<>> heap;
    std::stack<std::string> stack;
    int index = 0;
    for (const std::string& word : words) {
        // weight is the word's position and score is its length.
        records.push_back({word, index, static_cast<double>(word.size())});
        positions[word].push_back(index);
        ++counts[word];
        ordered.insert(records.back());
        unique.insert(records.back());
        byLength.emplace(static_cast<int>(word.size()), word);
        window.push_back(static_cast<double>(index));
        // Keeps only the last eight indices. For ten words the window holds 2 to 9 and total is
        // 44.
        if (window.size() > 8) {
            window.pop_front();
        }
        pairs.emplace_back(index, word);
        // greater<> makes this a min-heap, so top() is the smallest index, 0 once any word is
        // seen.
        heap.push(index);
        stack.push(word);
        ++index;
    }
    // Sorting by descending weight, then stable-sorting by name, keeps for each name the record
    // with the highest index first. For words b, a, b: (b,0), (a,1), (b,2) becomes (b,2), (a,1),
    // (b,0), then (a,1), (b,2), (b,0), and unique leaves (a,1), (b,2).
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return a.weight > b.weight; });
    std::stable_sort(records.begin(), records.end());
    auto last = std::unique(records.begin(), records.end());
    records.erase(last, records.end());
    pairs.sort();
    std::vector<int> lengths(words.size());
    std::transform(words.begin(), words.end(), lengths.begin(),
                   [](const std::string& w) { return static_cast<int>(w.size()); });
    // Turns the lengths into running totals in place. nth_element then puts the median total at
    // the middle slot.
    std::partial_sum(lengths.begin(), lengths.end(), lengths.begin());
    std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
    const double total = std::accumulate(window.begin(), window.end(), 0.0);
    auto found =
        std::find_if(records.begin(), records.end(), [](const Record& r) { return r.score > 3.0; });
    std::vector<std::string> keys;
    // The keys come out in the unordered map's unspecified order, and are then reversed.
    std::transform(counts.begin(), counts.end(), std::back_inserter(keys),
                   [](const auto& entry) { return entry.first; });
    std::reverse(keys.begin(), keys.end());
    // With no words, every container is empty and the heap term is 0, so the result is 0.
    return records.size() + ordered.size() + unique.size() + byLength.size() + keys.size() +
           static_cast<std::size_t>(total) + (found != records.end() ? 1 : 0) +
           (heap.empty() ? 0 : static_cast<std::size_t>(heap.top())) + stack.size();
}

// Text: streams, formatting, regular expressions, conversions, locales.
std::string Text(std::string_view input) {
    std::ostringstream out;
    // Group 1 is an identifier and group 2 the digits after an equals sign, as in x = 26.
    std::regex word(R"(([A-Za-z_]\w*)\s*=\s*(\d+))");
    std::string text(input);
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
        int value = 0;
        const std::string digits = (*it)[2].str();
        // If the digits do not fit in an int, from_chars reports out of range and leaves value at
        // 0.
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // For x = 26 this writes x left-justified in 12 columns, then 1a in hex. std::dec restores
        // decimal for later output.
        out << std::setw(12) << std::left << (*it)[1].str() << std::hex << value << std::dec
            << '\n';
    }
    // Widens each char on its own, with no decoding.
    std::wstring wide(text.begin(), text.end());
    std::wostringstream wout;
    wout.imbue(std::locale::classic());
    wout << wide << std::setprecision(3) << 3.14159;
    std::istringstream in(text);
    std::string token;
    std::vector<std::string> tokens;
    while (in >> token) {
        tokens.push_back(token);
    }
    // Each run of digits becomes #, and the token count follows. Input x = 26 ends in x = #3.
    out << std::regex_replace(text, std::regex("[0-9]+"), "#") << tokens.size();
    return out.str();
}

// Values of many kinds: variant, optional, any, tuple, smart pointers, functions.
double Values(const std::vector<Value>& values) {
    double sum = 0;
    for (const Value& value : values) {
        // Strings count their length, vectors their sum, and numbers their value. main's values
        // give 1 + 2.5 + 5 + 9 = 17.5.
        sum += std::visit(
            [](const auto& v) -> double {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    return static_cast<double>(v.size());
                } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                    return std::accumulate(v.begin(), v.end(), 0.0);
                } else {
                    return static_cast<double>(v);
                }
            },
            value);
    }
    std::optional<std::tuple<int, std::string, double>> packed =
        std::make_tuple(1, std::string("one"), sum);
    // The any holds its own copy of the optional.
    std::any boxed = packed;
    auto shared = std::make_shared<std::map<int, std::function<double(double)>>>();
    (*shared)[0] = [](double x) { return x * 2; };
    (*shared)[1] = [sum](double x) { return x + sum; };
    std::unique_ptr<std::vector<std::weak_ptr<std::map<int, std::function<double(double)>>>>>
        observers = std::make_unique<
            std::vector<std::weak_ptr<std::map<int, std::function<double(double)>>>>>();
    // The weak_ptr does not keep the map alive; shared does.
    observers->push_back(shared);
    std::complex<double> z(sum, 1.0);
    std::valarray<double> va(sum, 16);
    std::bitset<64> bits(static_cast<unsigned long long>(sum));
    // For a sum of 17.5: the function at [1] returns 35, va.sum() is 280, bits holds 17 with two
    // bits set, and boxed adds 1.
    return (*shared)[1](std::get<2>(*packed)) + std::abs(z) + va.sum() +
           static_cast<double>(bits.count()) + (boxed.has_value() ? 1.0 : 0.0);
}

// Threads, futures, clocks and random numbers.
long Concurrency(int tasks) {
    std::mutex mutex;
    std::shared_mutex shared;
    std::condition_variable ready;
    std::atomic<long> total{0};
    std::vector<std::future<long>> futures;
    // The fixed seed gives the same amounts on every run.
    std::mt19937_64 engine(42);
    std::uniform_int_distribution<int> pick(1, 100);
    std::normal_distribution<double> noise(0.0, 1.0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < tasks; ++i) {
        const int amount = pick(engine) + static_cast<int>(noise(engine));
        // amount is copied into each task while the locals are captured by reference. They stay
        // valid because every future is waited on below.
        futures.push_back(std::async(std::launch::async, [&, amount] {
            std::unique_lock lock(mutex);
            total += amount;
            ready.notify_one();
            return static_cast<long>(amount);
        }));
    }
    long sum = 0;
    for (auto& future : futures) {
        sum += future.get();
    }
    std::thread worker([&] {
        std::shared_lock lock(shared);
        total += 1;
    });
    worker.join();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // total holds every amount plus the worker's 1, so the result is about twice the sum, plus one
    // or two.
    return sum + total.load() + static_cast<long>(elapsed.count() > 0);
}

// Files and paths.
std::uintmax_t Files(const std::filesystem::path& root) {
    std::uintmax_t bytes = 0;
    std::error_code error;
    // The error_code overloads report failures in error instead of throwing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (entry.is_regular_file(error)) {
            bytes += entry.file_size(error);
        }
    }
    std::ifstream in(root / "index.txt");
    std::string line;
    std::map<std::filesystem::path, std::string> lines;
    while (std::getline(in, line)) {
        // Duplicate lines map to the same path, and emplace keeps the first, so only distinct
        // lines are counted.
        lines.emplace(root / line, line);
    }
    return bytes + lines.size();
}

// User code of the kinds the bounds and type rules look at.
struct Base {
    virtual ~Base() = default;
    int kind = 0;
};

struct Derived : Base {
    int extra = 0;
};

struct Plain {
    int a;
    double b;
    Plain() {}
};

int Raw(int* data, int count, const char* text, Base* base) {
    int buffer[16] = {};
    int total;
    total = 0;
    for (int i = 0; i < count; ++i) {
        total += data[i];
        // i % 16 keeps the index in 0..15 for any non-negative i.
        total += buffer[i % 16];
    }
    int* end = data + count;
    // end - data is count again.
    total += static_cast<int>(end - data);
    total += buffer[3];
    // The array decays to a pointer to its first element.
    int* decayed = buffer;
    total += *decayed;
    auto* bytes = reinterpret_cast<const unsigned char*>(text);
    total += bytes[0];
    char* writable = const_cast<char*>(text);
    total += writable[0];
    // In main, base points to a real Derived.
    Derived* derived = static_cast<Derived*>(base);
    total += derived->extra;
    long wide = (long)total;
    std::array<int, 4> fixed{1, 2, 3, 4};
    // The modulo keeps the index in 0..3.
    total += fixed[static_cast<std::size_t>(count) % 4];
    std::span<int> view(data, static_cast<std::size_t>(count));
    // front() is read only when the span is non-empty.
    total += view.empty() ? 0 : view.front();
    Plain plain;
    return static_cast<int>(wide) + total + plain.a;
}

int Sum(int* values, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        // Same as values[i]; main's numbers give 10.
        sum += *(values + i);
    }
    return sum;
}

}  // namespace corpus

int main(int argc, char** argv) {
    // words starts with the program name, so front() and back() are both argv[0] when there are no
    // arguments.
    std::vector<std::string> words(argv, argv + argc);
    std::vector<corpus::Value> values = {1, 2.5, std::string("three"), std::vector<int>{4, 5}};
    int numbers[4] = {1, 2, 3, 4};
    corpus::Derived derived;
    const std::size_t n = corpus::Containers(words) + corpus::Text(words.front()).size() +
                          static_cast<std::size_t>(corpus::Values(values)) +
                          static_cast<std::size_t>(corpus::Concurrency(argc)) +
                          corpus::Files(words.back());
    // The derived object passed here is the Derived that Raw casts back to.
    return static_cast<int>(n) + corpus::Raw(numbers, 4, "text", &derived) +
           corpus::Sum(numbers, 4);
}
