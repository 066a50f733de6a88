/*
 * Drives a list that stores its own entries and tells registered observers about additions,
 * changes and removals. Small lists make the base's append callable, for entries held by value or
 * by counted pointer, and a logging observer records each event together with whether the list
 * still held the entry. The log keeps a reference to its list and unregisters when destroyed, so
 * it has to be declared after the list. The tests compare the log with the events expected from
 * plain edits, loading, edits made inside an event and a return to a snapshot.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/counted_ptr.h"
#include "model/stored_list.h"

namespace {

struct note {
    std::string text;
    int number = 0;

    bool operator==(const note&) const = default;
};

using note_observer = stored_list_observer<note>;

// The smallest list on top of the machinery: no duplicate rule, append only.
template <typename Element>
class basic_note_list final : public stored_list<note, note_observer, Element> {
public:
    // The base depends on a template parameter, so append is found only through this->. The result
    // refers to the stored entry, not to the argument.
    note& add(const note& values) { return this->append(values); }
};
using note_list = basic_note_list<note>;
using shared_note_list = basic_note_list<counted_ptr<note>>;

// Logs every event with the entry's text and, for removed, whether the entry
// was still in the list at that moment.
template <typename List>
class event_log final : public note_observer {
public:
    explicit event_log(List& list) : list_(list) { list_.add_observer(this); }
    ~event_log() override { list_.remove_observer(this); }

    void added(note& n) override { events.push_back("added " + n.text + held(n)); }
    void changed(note& n) override { events.push_back("changed " + n.text + held(n)); }
    void removed(note& n) override { events.push_back("removed " + n.text + held(n)); }

    std::vector<std::string> events;

private:
    // Asks the list by address while the event runs. A removed entry is already out of the list
    // then but can still be read.
    std::string held(const note& n) const { return list_.holds(&n) ? " (in list)" : " (out)"; }
    List& list_;
};

TEST(StoredList, AnnouncesEachChangeWithTheStoredEntry)
{
    note_list list;
    event_log log(list);

    note& a = list.add({"a", 1});
    note& b = list.add({"b", 2});
    list.modify(a, {"a2", 3});
    list.remove(&b);

    EXPECT_EQ(log.events, (std::vector<std::string>{"added a (in list)", "added b (in list)", "changed a2 (in list)",
                                                   "removed b (out)"}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(&list.entries().front(), &a);
    EXPECT_EQ(a.number, 3);
}

TEST(StoredList, LoadingSilencesAddedAndChangedButNotRemoved)
{
    note_list list;
    event_log log(list);
    {
        const note_list::loading_scope loading(list);
        EXPECT_TRUE(list.loading());
        note& a = list.add({"a", 1});
        list.modify(a, {"a2", 1});
        // The removal is told even while loading, and its text a2 shows that the silenced change
        // was made all the same.
        list.remove(&a);
    }
    EXPECT_FALSE(list.loading());
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed a2 (out)"}));
}

TEST(StoredList, LoaderPrimitivesSendNothing)
{
    note_list list;
    event_log log(list);
    list.append_loaded({"a", 1});
    list.append_loaded({"a", 1});  // no duplicate rule here either
    EXPECT_EQ(list.size(), 2u);
    // Both entries go without a removed event, unlike with remove.
    list.discard_all();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(log.events.empty());
}

TEST(StoredList, ForeignAddressesChangeNothing)
{
    note_list list;
    list.add({"a", 1});
    event_log log(list);

    // Entries are known by their address. One the list doesn't hold is neither removed nor
    // modified, so stranger keeps its x.
    note stranger{"x", 9};
    list.remove(&stranger);
    list.remove(nullptr);
    list.modify(stranger, {"y", 0});

    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(stranger.text, "x");
    EXPECT_TRUE(log.events.empty());
}

TEST(StoredList, ReferencesSurviveOtherInsertionsAndRemovals)
{
    note_list list;
    note& first = list.add({"first", 1});
    std::vector<note*> others;
    // The pointers collected here are used only after all fifty insertions, so an entry must not
    // move when others come or go.
    for (int i = 0; i < 50; ++i) others.push_back(&list.add({"other", i}));
    for (note* n : others) list.remove(n);
    EXPECT_EQ(first.text, "first");
    EXPECT_TRUE(list.holds(&first));
}

TEST(StoredList, ObserverMayRemoveItselfAndOtherEntriesDuringAnEvent)
{
    note_list list;
    note& a = list.add({"a", 1});
    note& b = list.add({"b", 2});

    struct remover final : note_observer {
        note_list& list;
        note* victim;
        remover(note_list& l, note* v) : list(l), victim(v) {}
        void removed(note&) override
        {
            // Unregistering first keeps the nested removal of victim from calling this observer
            // again.
            list.remove_observer(this);
            list.remove(victim);
        }
    } r(list, &b);
    // The remover is registered before the log and so hears of a first. It removes b from inside
    // that event, and the log records this before its own turn for a comes: b, then a. The log
    // must still get its turn although an observer left during the round.
    list.add_observer(&r);
    event_log log(list);

    list.remove(&a);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed b (out)", "removed a (out)"}));
}

TEST(StoredList, SharedEntriesOutliveTheirPlaceInTheList)
{
    shared_note_list list;
    event_log log(list);
    note& a = list.add({"a", 1});
    counted_ptr<note> popup = list.entries().front();

    list.remove(&a);
    EXPECT_TRUE(list.empty());
    // The list gave up its share, so popup is the sole owner.
    EXPECT_EQ(popup.use_count(), 1);
    EXPECT_EQ(popup->text, "a");
    EXPECT_EQ(log.events.back(), "removed a (out)");
}

// Going back to what the list held: what stayed keeps its address, what left
// comes back (a shared entry as itself), and each difference is told once.
template <typename List>
void goes_back_to_a_snapshot()
{
    List list;
    note& a = list.add({"a", 1});
    list.add({"b", 2});
    list.add({"c", 3});
    const typename List::snapshot before = list.take_snapshot();
    counted_ptr<note> b_shared;
    // For entries held by value the element isn't a counted_ptr and this assignment would not
    // compile, so the branch is dropped at compile time.
    if constexpr (!std::is_same_v<typename List::element_type, note>) b_shared = *std::next(list.entries().begin());

    event_log log(list);
    list.modify(a, {"a2", 1});
    // b is the second entry; once it is gone, c is the last one and is removed next. With d added,
    // the list holds a2 and d.
    list.remove(&List::entry_of(*std::next(list.entries().begin())));
    list.remove(&List::entry_of(list.entries().back()));
    list.add({"d", 4});
    log.events.clear();

    list.restore(before);
    // From a2, d back to a, b, c: d leaves first, a gets its old values in place, then b and c
    // return in snapshot order.
    EXPECT_EQ(log.events, (std::vector<std::string>{"removed d (out)", "changed a (in list)", "added b (in list)",
                                                   "added c (in list)"}));
    std::vector<std::string> texts;
    for (const auto& element : list.entries()) texts.push_back(List::entry_of(element).text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(&List::entry_of(list.entries().front()), &a);
    if constexpr (!std::is_same_v<typename List::element_type, note>) {
        EXPECT_EQ(*std::next(list.entries().begin()), b_shared) << "the entry an open popup holds is back itself";
    }

    log.events.clear();
    list.restore(before);
    EXPECT_TRUE(log.events.empty()) << "nothing to tell when nothing differs";
}

TEST(StoredList, GoesBackToASnapshotTellingWhatThatChanges)
{
    goes_back_to_a_snapshot<note_list>();
    goes_back_to_a_snapshot<shared_note_list>();
}

// Lists whose interface wants the old values, or calls the event "modified".
struct versioned_observer {
    std::string seen;
    void added(note&) {}
    // The list fits its call to the observer: this form also gets the values from before the
    // change.
    void changed(note& now, const note& before) { seen = before.text + "->" + now.text; }
    void removed(note&) {}
};
struct modified_observer {
    std::string seen;
    void added(note&) {}
    void modified(note& now) { seen = "modified " + now.text; }
    void removed(note&) {}
};

template <typename Observer>
class plain_list final : public stored_list<note, Observer> {
public:
    note& add(const note& values) { return this->append(values); }
};

TEST(StoredList, ChangedCarriesTheOldValuesWhenTheInterfaceAsks)
{
    plain_list<versioned_observer> list;
    versioned_observer o;
    list.add_observer(&o);
    note& a = list.add({"old", 1});
    list.modify(a, {"new", 1});
    EXPECT_EQ(o.seen, "old->new");

    plain_list<modified_observer> other;
    modified_observer m;
    other.add_observer(&m);
    other.modify(other.add({"x", 1}), {"y", 1});
    EXPECT_EQ(m.seen, "modified y");
}

}  // namespace
