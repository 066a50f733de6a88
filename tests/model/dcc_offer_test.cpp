#include <gtest/gtest.h>

#include <string>

#include "model/dcc_offer.h"

namespace {

TEST(DccOffer, ReadsTheSixWordsOfASendOffer)
{
    dcc_offer offer;
    ASSERT_TRUE(read_dcc_send("\x01" "DCC SEND file.txt 3232235777 5000 1024\x01", offer));
    EXPECT_EQ(offer.file_name, "file.txt");
    EXPECT_EQ(offer.address, 3232235777u);
    EXPECT_EQ(offer.port, 5000);
    EXPECT_EQ(offer.size, 1024u);

    // A name with a blank arrives cut, and the numbers after it shift.
    ASSERT_TRUE(read_dcc_send("\x01" "DCC send \"my file\" 1 70000 extra\x01", offer));
    EXPECT_EQ(offer.file_name, "\"my");
    EXPECT_EQ(offer.address, 0u);
    EXPECT_EQ(offer.port, 1);
    EXPECT_EQ(offer.size, 70000u);

    ASSERT_TRUE(read_dcc_send("\x01" "DCC SEND f 1 70000 9\x01", offer));
    EXPECT_EQ(offer.port, 4464);  // the low 16 bits

    EXPECT_FALSE(read_dcc_send("\x01" "DCC SEND a 1 2\x01", offer));
    EXPECT_FALSE(read_dcc_send("\x01" "DCC CHAT chat 1 2 3\x01", offer));
}

TEST(DccOffer, OnlyCapitalDccOpensARequest)
{
    EXPECT_TRUE(opens_dcc_request("\x01" "DCC SEND a 1 2 3\x01"));
    EXPECT_FALSE(opens_dcc_request("\x01" "dcc SEND a 1 2 3\x01"));
    EXPECT_FALSE(opens_dcc_request("DCC SEND a 1 2 3"));
}

}  // namespace
