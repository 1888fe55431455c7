/*
 * Tests signing and verifying of executable images with keys from GenerateSigningKeyPem. A signed
 * image is the content followed by a trailer of kSignatureTrailerSize bytes. The trailer's public
 * key starts right after the content and is followed by the signature. Each test makes two new
 * keys and uses the same 50000 random bytes as content.
 */
#include "update/UpdateSignature.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"

namespace {

using namespace launcher;

class UpdateSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto a = GenerateSigningKeyPem();
        auto b = GenerateSigningKeyPem();
        // Key generation can fail, so the test stops here rather than use an empty result.
        ASSERT_TRUE(a && b);
        keyA_ = *a;
        keyB_ = *b;
    }
    std::string keyA_;
    std::string keyB_;
    const std::string image_ = testsupport::RandomBytes(50000, 3);
};

TEST_F(UpdateSignatureTest, SignedImageVerifiesWithItsKey) {
    const auto signedImage = SignImage(keyA_, image_);
    ASSERT_TRUE(signedImage);
    EXPECT_EQ(signedImage->size(), image_.size() + kSignatureTrailerSize);
    EXPECT_EQ(UnsignedContent(*signedImage), image_);
    const SignatureCheck check = VerifySignedImage(*signedImage);
    EXPECT_EQ(check.state, SignatureState::Valid);
    EXPECT_EQ(check.publicKey, *PublicKeyOfPem(keyA_));
    EXPECT_NE(check.publicKey, *PublicKeyOfPem(keyB_));
}

TEST_F(UpdateSignatureTest, ResigningReplacesTheTrailer) {
    const auto once = SignImage(keyA_, image_);
    // Signing an image that is already signed replaces its trailer instead of adding another, so
    // the size stays the same and the new key is reported.
    const auto twice = SignImage(keyB_, *once);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->size(), once->size());
    EXPECT_EQ(VerifySignedImage(*twice).publicKey, *PublicKeyOfPem(keyB_));
}

TEST_F(UpdateSignatureTest, DamageIsDetected) {
    const std::string signedImage = *SignImage(keyA_, image_);
    struct Case {
        const char* what;
        std::size_t offset;
    };
    // One flipped bit in the content, in the public key or in the signature gives Invalid in each
    // case.
    const Case cases[] = {{"content", 100},
                          {"public key", image_.size() + 3},
                          {"signature", image_.size() + kSignaturePublicKeySize + 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = signedImage;
        damaged[c.offset] = static_cast<char>(damaged[c.offset] ^ 1);
        EXPECT_EQ(VerifySignedImage(damaged).state, SignatureState::Invalid);
    }
    EXPECT_EQ(VerifySignedImage(image_).state, SignatureState::Unsigned);
    // A trailer one byte short, or the magic text alone, counts as no signature at all.
    EXPECT_EQ(VerifySignedImage(signedImage.substr(0, signedImage.size() - 1)).state,
              SignatureState::Unsigned);
    EXPECT_EQ(VerifySignedImage(std::string(kSignatureMagic)).state, SignatureState::Unsigned);
}

TEST_F(UpdateSignatureTest, NotAKeyIsRefused) {
    EXPECT_FALSE(SignImage("not a key", image_));
    EXPECT_FALSE(PublicKeyOfPem(""));
}

}  // namespace
