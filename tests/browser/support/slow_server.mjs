// A web server of the test's own, on 127.0.0.1, that sends the page as a busy course platform
// may: in two parts with a pause between, or cut short for good. The page is sent with no
// length, so that the browser learns of its end only when the connection closes.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';

// The page's bytes and where its parts are in them: the words (the page's data), each page
// script (by the name its end marks) and the program's script.
export function pageParts(path) {
  const bytes = readFileSync(path);
  const at = (text, from = 0) => {
    const i = bytes.indexOf(Buffer.from(text), from);
    if (i < 0) throw new Error(`${path} holds no ${text}`);
    return i;
  };
  const words = at('id="page-data">');
  const program = at('id="program">');
  return {
    bytes,
    // A byte inside each part, well past its start.
    insideWords: words + 2000,
    insideScript: (name) => at(`Boot.arrived("${name}")`) - 200,
    insideProgram: program + 60_000,
    programEnd: bytes.length,
  };
}

// Serves /page?cut=N&pause=MS (the first N bytes, then the rest MS later) and /page?cut=N&end
// (the first N bytes, then the end); &damage=N changes the byte at N first (an A to a B, or any
// other to an A: inside base64, another letter of the same length). Returns {url(query), lastByteAt(), close()}: lastByteAt
// is when the last page's last byte was sent, by the wall clock (Date.now()).
export async function startSlowServer(bytes) {
  const timers = new Set();
  let lastByteAt = null; // the wall clock when the last page's last byte was sent
  const server = createServer((req, res) => {
    const query = new URL(req.url, 'http://localhost').searchParams;
    if (!req.url.startsWith('/page')) {
      res.writeHead(404).end();
      return;
    }
    const cut = Math.min(bytes.length, Number(query.get('cut') ?? bytes.length));
    let body = bytes;
    if (query.has('damage')) {
      const at = Number(query.get('damage'));
      body = Buffer.from(bytes);
      body[at] = body[at] === 0x41 ? 0x42 : 0x41;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store', Connection: 'close' });
    res.write(body.subarray(0, cut));
    if (query.has('end')) {
      res.end();
      return;
    }
    const timer = setTimeout(() => {
      timers.delete(timer);
      res.end(body.subarray(cut), () => { lastByteAt = Date.now(); });
    }, Number(query.get('pause') ?? 0));
    timers.add(timer);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: (query) => `http://127.0.0.1:${port}/page?${query}`,
    lastByteAt: () => lastByteAt,
    close: () => new Promise((resolve) => {
      for (const t of timers) clearTimeout(t);
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
