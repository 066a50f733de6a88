// Channel list benchmark: a loopback server answers LIST with a start, 50,000
// channels with everyday topics and an end, to a session whose channel list
// dialog is open; the network is served the way the idle loop serves it. Prints
// the time until every row shows and the time of one keystroke in the search
// field (one that narrows the table, one that widens it to every row again),
// for two lists in a row.
//
//   channel_list_bench [channels]        (default 50000)

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "dialogs/channel_list_dialog.h"
#include "irc/session.h"
#include "dialogs/prompt_answers.h"
#include "res/dialogs_ids.h"
#include "support/scripted_peer.h"

namespace {

using steady = std::chrono::steady_clock;

double milliseconds_since(steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(steady::now() - start).count();
}

// 321, one 322 per channel and 323, as one burst.
std::string list_answer(int channels)
{
    static const char* const words[] = {
        "welcome", "to",     "the",     "official", "channel", "of",    "linux",   "music",  "chat",
        "games",   "help",   "support", "rules:",   "be",      "nice",  "no",      "spam",   "news",
        "see",     "https://example.org/", "|",     "today:",  "meeting", "at",    "20:00",  "UTC",
        "español", "français", "friends", "coffee", "random",  "off-topic", "release", "2.4", "is", "out",
    };
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(words)) - 1);
    std::uniform_int_distribution<int> length(0, 18);
    std::uniform_int_distribution<int> users(1, 2000);

    std::string answer = ":bench.test 321 Ann Channel :Users  Name\r\n";
    answer.reserve(static_cast<std::size_t>(channels) * 100);
    for (int i = 0; i < channels; ++i) {
        answer += ":bench.test 322 Ann #";
        answer += words[word(random)];
        answer += '-';
        answer += std::to_string(i);
        answer += ' ';
        answer += std::to_string(users(random));
        answer += " :";
        const int topic_words = length(random);
        for (int w = 0; w < topic_words; ++w) {
            if (w > 0) answer += ' ';
            answer += words[word(random)];
        }
        answer += "\r\n";
    }
    answer += ":bench.test 323 Ann :End of /LIST\r\n";
    return answer;
}

int rows_of(HWND dialog)
{
    return ListView_GetItemCount(GetDlgItem(dialog, IDC_CHANNEL_TABLE));
}

double keystroke(HWND dialog, const wchar_t* text)
{
    const steady::time_point start = steady::now();
    dialog_test::type_text(dialog, IDC_CHANNEL_SEARCH, text);
    return milliseconds_since(start);
}

// Counts the lists begun, so that a round waits for its own list and not the
// previous one, which a new dialog shows at first.
class list_starts final : public channel_list_observer {
public:
    explicit list_starts(channel_list& list) : list_(list) { list_.add_observer(this); }
    ~list_starts() { list_.remove_observer(this); }
    list_starts(const list_starts&) = delete;
    list_starts& operator=(const list_starts&) = delete;

    void entry_added(channel_list&, const channel_list_entry&) override {}
    void cleared(channel_list&) override { ++count; }

    int count = 0;

private:
    channel_list& list_;
};

}  // namespace

int main(int argc, char** argv)
{
    const int channels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    constexpr int rounds = 2;

    dialog_test::environment env(L"Quillmere Channel List Bench");
    client_core& core = env.shell.core();
    dialog_test::prompt_answers answers(core, env.main());

    const std::string answer = list_answer(channels);
    test_support::scripted_peer peer;
    session* s = dialog_test::join_tea(core, peer, [&](test_support::scripted_peer& p) {
        for (int round = 0; round < rounds; ++round) p.expect("LIST", std::chrono::minutes(10)).send(answer);
    });
    if (!s) {
        std::fprintf(stderr, "channel_list_bench: no session (%s)\n", peer.failure().c_str());
        return 1;
    }

    const list_starts starts(s->channel_list());
    std::printf("channel list: %d channels, %zu bytes per answer\n", channels, answer.size());
    for (int round = 0; round < rounds; ++round) {
        const std::size_t opened = answers.opened.size();
        const steady::time_point start = steady::now();
        irc_message list(static_cast<std::uint32_t>(s->next_message_id()), message_origin::local);
        list.kind = message_kinds::list;
        s->send(list);
        const bool complete = dialog_test::serve_until(
            core,
            [&] {
                return answers.opened.size() > opened && starts.count > round && s->channel_list().list_ended() &&
                       rows_of(answers.opened.back()) == channels;
            },
            std::chrono::minutes(5));
        const double filled = milliseconds_since(start);
        if (!complete) {
            std::fprintf(stderr, "channel_list_bench: the rows never all showed (%s)\n", peer.failure().c_str());
            return 1;
        }
        const HWND dialog = answers.opened.back();
        const double narrowing = keystroke(dialog, L"chat");
        const int narrowed = rows_of(dialog);
        const double widening = keystroke(dialog, L"");
        std::printf("round %d: every row shown after %.0f ms; keystroke to \"chat\" (%d rows) %.0f ms, "
                    "back to every row %.0f ms\n",
                    round + 1, filled, narrowed, narrowing, widening);
        DestroyWindow(dialog);
        dialog_test::pump_messages();
    }
    dialog_test::close_sessions(core);
    return 0;
}
