// The GL entry-point layer: lookup order, stored addresses and the results of missing functions.
#include "Kr8_GL.h"
#include "banco_gl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fake resolver logs every name it is asked for in richieste, in order, and finds just the
// names a test puts in offerte.
std::vector<std::string> richieste;
std::vector<std::string> offerte;
GLenum unita_attivata = 0;

// Keeps its argument, so a test can tell that the call really went through the address the
// resolver gave.
void APIENTRY active_texture_finta(GLenum unita)
{
    unita_attivata = unita;
}

// Every offered name gets the same function, so a test may offer only names of functions that take
// a single GLenum.
void* risolutore_finto(const char* nome)
{
    richieste.push_back(nome);
    for (const std::string& o : offerte)
        if (o == nome)
            return reinterpret_cast<void*>(&active_texture_finta);
    return nullptr;
}

// The resolver outlives a single test, so TearDown takes the fake out; otherwise later tests would
// still get its addresses. Installing it in SetUp also drops addresses stored earlier, so each
// test starts with a fresh lookup.
class IngressiGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        richieste.clear();
        offerte.clear();
        unita_attivata = 0;
        kr8gl::imposta_risolutore(risolutore_finto);
    }
    void TearDown() override { kr8gl::imposta_risolutore(nullptr); }
};

}  // namespace

TEST_F(IngressiGL, ArbNameIsFoundAfterTheCoreOneAndKept)
{
    offerte = {"glActiveTextureARB"};
    kr8gl::ActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(unita_attivata, static_cast<GLenum>(GL_TEXTURE3));
    EXPECT_EQ(richieste, (std::vector<std::string>{"glActiveTexture", "glActiveTextureARB"}));

    // Once found, the address is kept: the second call reaches the function without asking the
    // resolver.
    richieste.clear();
    kr8gl::ActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(unita_attivata, static_cast<GLenum>(GL_TEXTURE1));
    EXPECT_TRUE(richieste.empty());
}

TEST_F(IngressiGL, MissingFunctionsReturnTheirFallbackAndAreAskedAgain)
{
    EXPECT_EQ(kr8gl::CreateShader(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(richieste, (std::vector<std::string>{"glCreateShader", "glCreateShaderObjectARB"}));
    // A failed lookup is not remembered, so both names are asked for again and a function that
    // appears later can still be found.
    richieste.clear();
    EXPECT_EQ(kr8gl::CreateShader(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(richieste.size(), 2u);

    // The fallback is a status other than complete, so a caller that checks it does not take the
    // frame buffer as usable.
    EXPECT_EQ(kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(0x8CDD));
    EXPECT_EQ(kr8gl::MapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY), nullptr);
    EXPECT_EQ(kr8gl::GetUniformLocation(1, "x"), 0);
    kr8gl::UseProgram(3);   // does nothing
}

TEST_F(IngressiGL, FrameBufferFunctionsAreLookedUpUnderTheirExtNameOnly)
{
    richieste.clear();
    GLuint fb = 0;
    kr8gl::GenFramebuffersEXT(1, &fb);
    // A single request means that no core name is tried before it and no ARB name after it.
    EXPECT_EQ(richieste, (std::vector<std::string>{"glGenFramebuffersEXT"}));
}

TEST_F(IngressiGL, ChangingTheResolverForgetsStoredAddresses)
{
    offerte = {"glActiveTexture"};
    kr8gl::ActiveTexture(GL_TEXTURE2);
    // Setting even the same resolver again clears the stored addresses. The log is emptied after
    // this, so the name seen below can come only from the new lookup.
    kr8gl::imposta_risolutore(risolutore_finto);
    richieste.clear();
    kr8gl::ActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(richieste, (std::vector<std::string>{"glActiveTexture"}));
}

class IngressiMesa : public TestGL {};

TEST_F(IngressiMesa, TheEngineEntryPointsWorkOnMesa)
{
    GLuint programma = kr8gl::CreateProgram();
    GLuint vs = kr8gl::CreateShader(GL_VERTEX_SHADER);
    EXPECT_NE(programma, 0u);
    EXPECT_NE(vs, 0u);
    GLuint buffer = 0, fb = 0, rb = 0;
    kr8gl::GenBuffers(1, &buffer);
    kr8gl::GenFramebuffersEXT(1, &fb);
    kr8gl::GenRenderbuffersEXT(1, &rb);
    EXPECT_NE(buffer, 0u);
    EXPECT_NE(fb, 0u);
    EXPECT_NE(rb, 0u);
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb);
    // The frame buffer has nothing attached, so any status but complete is right; this shows that
    // the real function or its fallback answered.
    EXPECT_NE(kr8gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    // Back to the default frame buffer before the bound one is deleted.
    kr8gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    kr8gl::DeleteFramebuffersEXT(1, &fb);
    kr8gl::DeleteRenderbuffersEXT(1, &rb);
    kr8gl::DeleteBuffers(1, &buffer);
    kr8gl::DeleteShader(vs);
    kr8gl::DeleteProgram(programma);
    kr8gl::ActiveTexture(GL_TEXTURE2);
    GLint attiva = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &attiva);
    EXPECT_EQ(attiva, GL_TEXTURE2);
    // Unit 0 is selected again so that later GL code does not start on unit 2.
    kr8gl::ActiveTexture(GL_TEXTURE0);
    // The error state is read at the end, so it covers all the calls above.
    EXPECT_EQ(banco_gl::svuota_errori(), static_cast<unsigned>(GL_NO_ERROR));
}
