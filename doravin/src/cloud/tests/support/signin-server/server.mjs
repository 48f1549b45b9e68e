// OpenID Connect sign-in server for the cloud module's tests: oidc-provider over HTTPS on
// 127.0.0.1, on a port the system picks, under the issuer path "/realms/Brenthaval".
//
//   node server.mjs --modules DIR --cert FILE --key FILE --log FILE [--access-token-ttl SECONDS]
//                   [--redirect-uri URI]...
//
// DIR is the node_modules folder that the set-up installed from this folder's lockfile.
//
// Prints "PORT <n>" once it listens. One public native client "client-app" (PKCE required,
// refresh tokens always issued and rotated). The development login form takes any user name.
// The logout path is answered here: it revokes the grant of the posted refresh token. Each token
// request and logout is appended to the log file as one JSON line: the form's field names in
// the order sent, the values that are no secret, whether an Authorization header came, and the
// outcome (never a token, code or verifier).
import { appendFileSync, readFileSync } from 'node:fs';
import https from 'node:https';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
  options: {
    modules: { type: 'string' },
    cert: { type: 'string' },
    key: { type: 'string' },
    log: { type: 'string' },
    'access-token-ttl': { type: 'string', default: '3600' },
    'redirect-uri': { type: 'string', multiple: true, default: [] },
  },
});
for (const required of ['modules', 'cert', 'key', 'log']) {
  if (!options[required]) {
    console.error(`missing --${required}`);
    process.exit(2);
  }
}

// The packages live outside the tree, so the module is imported by its path.
const packageFolder = join(options.modules, 'oidc-provider');
const { main } = JSON.parse(readFileSync(join(packageFolder, 'package.json'), 'utf8'));
const { default: Provider } = await import(pathToFileURL(join(packageFolder, main)).href);

const mountPath = '/realms/Brenthaval';
const logoutPath = `${mountPath}/protocol/openid-connect/logout`;
const log = (entry) => appendFileSync(options.log, `${JSON.stringify(entry)}\n`);

const server = https.createServer({
  cert: readFileSync(options.cert),
  key: readFileSync(options.key),
});
server.listen(0, '127.0.0.1', () => {
  const { port } = server.address();
  const provider = makeProvider(`https://127.0.0.1:${port}${mountPath}`);
  const callback = provider.callback();
  server.on('request', (req, res) => {
    const path = req.url.split('?')[0];
    if (req.method === 'POST' && path === logoutPath) {
      logout(provider, req, res);
    } else if (path === mountPath || path.startsWith(`${mountPath}/`)) {
      // The provider routes paths below its mount path; it finds the mount path again from
      // originalUrl when it builds its own addresses.
      req.originalUrl = req.url;
      req.url = req.url.slice(mountPath.length) || '/';
      callback(req, res);
    } else {
      res.writeHead(404).end();
    }
  });
  console.log(`PORT ${port}`);
});

function makeProvider(issuer) {
  const provider = new Provider(issuer, {
    clients: [{
      client_id: 'client-app',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
      redirect_uris: ['Brenthaval-Doravin://authentication', ...options['redirect-uri']],
    }],
    routes: {
      authorization: '/protocol/openid-connect/auth',
      token: '/protocol/openid-connect/token',
      jwks: '/protocol/openid-connect/certs',
      userinfo: '/protocol/openid-connect/userinfo',
    },
    cookies: { keys: ['signin-test-server'] },
    // By default refresh tokens come only with offline_access; the application needs one always.
    issueRefreshToken: async (ctx, client) => client.grantTypeAllowed('refresh_token'),
    ttl: { AccessToken: Number(options['access-token-ttl']) },
  });
  // The form's field names in the order sent, and the values that are no secret.
  const describe = (ctx) => ({
    request: 'token',
    grant_type: ctx.oidc.params?.grant_type,
    fields: Object.keys(ctx.oidc.body ?? {}),
    client_id: ctx.oidc.body?.client_id,
    redirect_uri: ctx.oidc.body?.redirect_uri,
    authorization: ctx.get('authorization') !== '',
  });
  provider.on('grant.success', (ctx) => {
    log({ ...describe(ctx), outcome: 'success' });
  });
  provider.on('grant.error', (ctx, error) => {
    log({ ...describe(ctx), outcome: error.error ?? 'error' });
  });
  return provider;
}

async function logout(provider, req, res) {
  const chunks = [];
  for await (const chunk of req) {
    chunks.push(chunk);
  }
  const form = new URLSearchParams(Buffer.concat(chunks).toString('utf8'));
  let outcome = 'unknown_token';
  if (form.get('client_id') !== 'client-app') {
    outcome = 'invalid_client';
  } else {
    const token = await provider.RefreshToken.find(form.get('refresh_token') ?? '');
    if (token) {
      const { grantId } = token;
      await Promise.all([
        provider.AccessToken.revokeByGrantId(grantId),
        provider.RefreshToken.revokeByGrantId(grantId),
        provider.AuthorizationCode.revokeByGrantId(grantId),
      ]);
      const grant = await provider.Grant.find(grantId);
      await grant?.destroy();
      outcome = 'success';
    }
  }
  log({
    request: 'logout', fields: [...form.keys()], client_id: form.get('client_id'),
    authorization: req.headers.authorization !== undefined, outcome,
  });
  res.writeHead(outcome === 'invalid_client' ? 400 : 204).end();
}
